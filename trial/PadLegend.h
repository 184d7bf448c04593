// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/GameSettings.h"

namespace orvandel {

// One pad button as a try on this computer plays it.
struct PadLegendRow {
  PadButton button;
  std::string pcKey;    // the key of this computer's keyboard that stands for the button
  std::string binding;  // the key the game sees, in words
};

// The PC key for a pad input code of mapper.txt. The handheld's emulator reports its pad as
// SDL key codes, which a PC's DOSBox reads as the keys of those characters: 97 is A.
std::string PcKeyOfInput(int code);

// One row per pad button, in the pad drawing's order.
std::vector<PadLegendRow> PadLegend(const GameSettings& settings);

// "A — press M — Space Bar" (UTF-8), under the pad button's caption as the window shows it.
std::string LegendLine(std::string_view padCaption, const PadLegendRow& row);

}  // namespace orvandel
