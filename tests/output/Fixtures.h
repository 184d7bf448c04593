// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/GameSettings.h"

namespace orvandel::test {

// The fully set record behind the golden files in golden/full.
inline GameSettings FullSettings() {
  GameSettings s;
  s.GameName = "keen.gpe";
  s.DosBoxDir = "dosbox";
  s.GameDir = "games/keen";
  s.GameExe = "KEEN4E.EXE";
  // Positions, not values: they give 240 MHz, cycles=2000 and memsize=4. The last two differ from
  // the fallbacks 1800 and 8, so a lost choice shows in the output.
  s.OverclockChoice = 3;
  s.CyclesChoice = 5;
  s.RamChoice = 2;
  s.SoundBlaster = s.Gus = s.PcSpeaker = s.Xms = s.Ems = s.Umb = true;
  s.Binding(PadButton::B) = "key_lctrl";
  s.Binding(PadButton::X) = "key_lalt";
  s.Binding(PadButton::A) = "key_space";
  s.Binding(PadButton::Y) = "key_enter";
  s.Binding(PadButton::Start) = "key_esc";
  s.Binding(PadButton::Select) = "key_f1";
  s.Binding(PadButton::L1) = "key_kp_minus";
  s.Binding(PadButton::R1) = "key_kp_divide";
  s.Binding(PadButton::Minus) = "key_n";
  s.Binding(PadButton::Plus) = "key_y";
  return s;
}

// The default is the script name ExpectGolden reads; name must not be null, as a std::string is
// assigned from it.
inline GameSettings FreshSettings(const char* name = "keen.gpe") {
  GameSettings s;
  s.GameName = name;
  return s;
}

}  // namespace orvandel::test
