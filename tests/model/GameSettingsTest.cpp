// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "model/GameSettings.h"

namespace orvandel {
namespace {

struct ChoiceCase {
  std::optional<int> choice;
  const char* cycles;
  const char* ram;
  std::optional<std::string> mhz;
};

void PrintTo(const ChoiceCase& x, std::ostream* os) {
  *os << (x.choice ? std::to_string(*x.choice) : "none");
}

class ChoiceLines : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceLines, FollowThePositionAndFallBackOutsideTheList) {
  const auto& c = GetParam();
  GameSettings s;
  s.CyclesChoice = s.RamChoice = c.choice;
  EXPECT_EQ(CyclesLine(s), c.cycles);
  EXPECT_EQ(RamLine(s), c.ram);
  EXPECT_EQ(OverclockMhz(c.choice), c.mhz);
}

INSTANTIATE_TEST_SUITE_P(
    AllPositions, ChoiceLines,
    ::testing::Values(ChoiceCase{std::nullopt, "cycles=1800", "memsize=8", std::nullopt},
                      ChoiceCase{0, "cycles=1000", "memsize=1", "200"},
                      ChoiceCase{1, "cycles=1200", "memsize=2", "210"},
                      ChoiceCase{2, "cycles=1400", "memsize=4", "220"},
                      ChoiceCase{3, "cycles=1600", "memsize=8", "240"},
                      ChoiceCase{4, "cycles=1800", "memsize=8", "250"},
                      ChoiceCase{5, "cycles=2000", "memsize=8", "266"},
                      ChoiceCase{6, "cycles=2200", "memsize=8", "270"},
                      ChoiceCase{7, "cycles=1800", "memsize=8", std::nullopt},
                      ChoiceCase{-1, "cycles=1800", "memsize=8", std::nullopt},
                      ChoiceCase{1 << 30, "cycles=1800", "memsize=8", std::nullopt}));

TEST(PadButtons, NumbersNameExactlyTheTenBindableButtons) {
  const std::pair<int, PadButton> expected[] = {
      {1, PadButton::L1},   {2, PadButton::R1},    {3, PadButton::A},      {4, PadButton::Y},
      {5, PadButton::B},    {6, PadButton::X},     {7, PadButton::Select}, {8, PadButton::Start},
      {9, PadButton::Plus}, {10, PadButton::Minus}};
  for (auto [number, button] : expected) {
    EXPECT_EQ(PadButtonOf(number), button) << number;
    EXPECT_EQ(InfoOf(button).padNumber, number);
  }
  for (int number : {0, 11, -1, 100}) EXPECT_FALSE(PadButtonOf(number)) << number;
  for (auto button : {PadButton::Up, PadButton::Left, PadButton::Down, PadButton::Right}) {
    EXPECT_FALSE(InfoOf(button).padNumber);
  }
}

TEST(GameSettings, FreshRecordHoldsTheInitialValues) {
  GameSettings s;
  EXPECT_EQ(s.Binding(PadButton::Up), "key_up");
  EXPECT_EQ(s.Binding(PadButton::Left), "key_left");
  EXPECT_EQ(s.Binding(PadButton::Down), "key_down");
  EXPECT_EQ(s.Binding(PadButton::Right), "key_right");
  for (const auto& info : PadButtons()) {
    if (info.padNumber) {
      EXPECT_EQ(s.Binding(info.button), "") << info.caption;
    }
  }
  EXPECT_FALSE(s.OverclockChoice || s.CyclesChoice || s.RamChoice);
  EXPECT_FALSE(s.SoundBlaster || s.Gus || s.PcSpeaker || s.Xms || s.Ems || s.Umb);
  EXPECT_TRUE(s.GameName.empty() && s.DosBoxDir.empty() && s.GameDir.empty() && s.GameExe.empty());
}

}  // namespace
}  // namespace orvandel
