// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "output/Fixtures.h"
#include "support/EnumNames.h"
#include "trial/PadLegend.h"

namespace orvandel {
namespace {

using Legend = std::vector<std::tuple<PadButton, std::string, std::string>>;

Legend LegendOf(const GameSettings& settings) {
  Legend legend;
  for (const auto& row : PadLegend(settings))
    legend.emplace_back(row.button, row.pcKey, row.binding);
  return legend;
}

// The PC keys measured on Debian's DOSBox for the handheld's pad inputs: a, c, e, g for the
// directions, n B, p X, m A, o Y, i Start, j Select, k L1, l R1, r Vol-, q Vol+.
TEST(PadLegend, NamesThePcKeyAndTheBindingOfEachPadButton) {
  EXPECT_EQ(LegendOf(test::FullSettings()), (Legend{
                                                {PadButton::Up, "A", "Up arrow"},
                                                {PadButton::Left, "C", "Left arrow"},
                                                {PadButton::Down, "E", "Down arrow"},
                                                {PadButton::Right, "G", "Right arrow"},
                                                {PadButton::L1, "K", "Keypad Minus"},
                                                {PadButton::R1, "L", "Keypad Divide"},
                                                {PadButton::A, "M", "Space Bar"},
                                                {PadButton::Y, "O", "Enter"},
                                                {PadButton::B, "N", "Left Ctrl"},
                                                {PadButton::X, "P", "Left Alt"},
                                                {PadButton::Select, "J", "F1"},
                                                {PadButton::Start, "I", "Escape"},
                                                {PadButton::Plus, "Q", "Y"},
                                                {PadButton::Minus, "R", "N"},
                                            }));
}

TEST(PadLegend, SaysNothingForAnUnboundButtonAndKeepsANameTheKeyboardLacks) {
  GameSettings settings;
  settings.Binding(PadButton::B) = "key_f13";
  const auto legend = PadLegend(settings);
  ASSERT_EQ(legend.size(), 14u);
  EXPECT_EQ(LegendLine("A", legend[6]), "A — press M — nothing");
  EXPECT_EQ(LegendLine("B", legend[8]), "B — press N — key_f13");
}

}  // namespace
}  // namespace orvandel
