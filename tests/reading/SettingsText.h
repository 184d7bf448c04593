// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "model/GameSettings.h"
#include "reading/Notes.h"

namespace orvandel::test {

// The settings one per line, picks by their items' texts, so that a failed comparison says
// which field differs.
inline std::string SettingsText(const GameSettings& s) {
  // An index outside the list prints "?" instead of reading past its end: with four items, 3
  // prints the last one and 4 prints "?".
  auto pick = [](const auto& items, std::optional<int> choice) {
    if (!choice) return std::string("none");
    if (*choice < 0 || static_cast<std::size_t>(*choice) >= items.size()) return std::string("?");
    return std::string(items[static_cast<std::size_t>(*choice)]);
  };
  // The blank in front lets the flags follow "Flags:" and each other directly, as in "Flags: on
  // off".
  auto flag = [](bool on) { return on ? " on" : " off"; };
  std::string text = "Game Name: " + s.GameName + "\nDosBox Directory: " + s.DosBoxDir +
                     "\nGame Directory: " + s.GameDir + "\nGame Executable: " + s.GameExe +
                     "\nGP2X Overclock: " + pick(OverclockItems(), s.OverclockChoice) +
                     "\nCPU Cycles: " + pick(CyclesItems(), s.CyclesChoice) +
                     "\nAmount of RAM: " + pick(RamItems(), s.RamChoice) +
                     "\nFlags:" + flag(s.SoundBlaster) + flag(s.Gus) + flag(s.PcSpeaker) +
                     flag(s.Xms) + flag(s.Ems) + flag(s.Umb) + "\n";
  // Lines follow the order of PadButtons(), and an unbound button leaves nothing after its colon
  // and blank. The golden tests spell out this text, so a changed label or order must be changed
  // there too.
  for (const auto& info : PadButtons()) {
    text += std::string(PadButtonName(info.button)) + ": " + s.Binding(info.button) + "\n";
  }
  return text;
}

}  // namespace orvandel::test
