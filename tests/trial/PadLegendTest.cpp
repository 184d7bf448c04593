// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "output/Fixtures.h"
#include "trial/PadLegend.h"

namespace orvandel {
namespace {

// The main window's captions of the pad buttons.
std::string_view Caption(PadButton button) {
  switch (button) {
    case PadButton::Up:
      return "U";
    case PadButton::Left:
      return "L";
    case PadButton::Down:
      return "D";
    case PadButton::Right:
      return "R";
    case PadButton::L1:
      return "L1";
    case PadButton::R1:
      return "R1";
    case PadButton::A:
      return "A";
    case PadButton::Y:
      return "Y";
    case PadButton::B:
      return "B";
    case PadButton::X:
      return "X";
    case PadButton::Select:
      return "Select";
    case PadButton::Start:
      return "Start";
    case PadButton::Plus:
      return "+";
    case PadButton::Minus:
      return "-";
  }
  return "?";
}

std::vector<std::string> LegendLines(const GameSettings& settings) {
  std::vector<std::string> lines;
  for (const auto& row : PadLegend(settings)) lines.push_back(LegendLine(Caption(row.button), row));
  return lines;
}

// The PC keys measured on Debian's DOSBox for the handheld's pad inputs: a, c, e, g for the
// directions, n B, p X, m A, o Y, i Start, j Select, k L1, l R1, r Vol-, q Vol+.
TEST(PadLegend, NamesThePcKeyAndTheBindingOfEachPadButton) {
  EXPECT_EQ(LegendLines(test::FullSettings()), (std::vector<std::string>{
                                                   "U — press A — Up arrow",
                                                   "L — press C — Left arrow",
                                                   "D — press E — Down arrow",
                                                   "R — press G — Right arrow",
                                                   "L1 — press K — Keypad Minus",
                                                   "R1 — press L — Keypad Divide",
                                                   "A — press M — Space Bar",
                                                   "Y — press O — Enter",
                                                   "B — press N — Left Ctrl",
                                                   "X — press P — Left Alt",
                                                   "Select — press J — F1",
                                                   "Start — press I — Escape",
                                                   "+ — press Q — Y",
                                                   "- — press R — N",
                                               }));
}

TEST(PadLegend, SaysNothingForAnUnboundButtonAndKeepsANameTheKeyboardLacks) {
  GameSettings settings;
  settings.Binding(PadButton::B) = "key_f13";
  const auto lines = LegendLines(settings);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[6], "A — press M — nothing");
  EXPECT_EQ(lines[8], "B — press N — key_f13");
}

}  // namespace
}  // namespace orvandel
