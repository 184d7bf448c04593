// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <tuple>

#include "model/GameSettings.h"
#include "support/EnumNames.h"

namespace orvandel {
namespace {

// Checks the settings record and its lookup helpers without touching any file. A parameterised
// test sends one position through the cycles, memory and clock lookups, inside and outside their
// lists. The others cover the pad numbering in both directions, the values of a fresh record, and
// access to members through a Field, where a twin record set directly shows which member should
// have changed. The last test pins how enum values are printed, which the failure messages here
// rely on.
struct ChoiceCase {
  std::optional<int> choice;
  const char* cycles;
  const char* ram;
  std::optional<std::string> mhz;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChoiceCase. The position alone identifies a case.
void PrintTo(const ChoiceCase& x, std::ostream* os) {
  *os << (x.choice ? std::to_string(*x.choice) : "none");
}

class ChoiceLines : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceLines, FollowThePositionAndFallBackOutsideTheList) {
  const auto& c = GetParam();
  GameSettings s;
  // One position drives both settings, although the memory sizes stop growing sooner than the
  // cycles: position 5 gives cycles=2000 but still memsize=8.
  s.CyclesChoice = s.RamChoice = c.choice;
  EXPECT_EQ(CyclesLine(s), c.cycles);
  EXPECT_EQ(RamLine(s), c.ram);
  EXPECT_EQ(OverclockMhz(c.choice), c.mhz);
}

// No choice, -1, 7 and 1 << 30 all give cycles=1800, memsize=8 and no clock. Position 4 gives the
// same two lines, so there only the clock of 250 tells a real choice from the fallback.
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
    // The way back has to agree as well: number 3 gives A, and A's entry gives 3.
    EXPECT_EQ(InfoOf(button).padNumber, number);
  }
  // 0 and 11 lie just outside the range 1 to 10, where an off-by-one error would show.
  for (int number : {0, 11, -1, 100}) EXPECT_FALSE(PadButtonOf(number)) << number;
  // The four directions have no number, so no number can lead to them.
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
  // Buttons with a pad number start with an empty binding; the directions, which have none, were
  // checked above with their key names.
  for (const auto& info : PadButtons()) {
    if (info.padNumber) {
      EXPECT_EQ(s.Binding(info.button), "") << info.button;
    }
  }
  // An optional converts to true when it holds any value, so a choice preset to position 0 would
  // fail here too.
  EXPECT_FALSE(s.OverclockChoice || s.CyclesChoice || s.RamChoice);
  EXPECT_FALSE(s.SoundBlaster || s.Gus || s.PcSpeaker || s.Xms || s.Ems || s.Umb);
  EXPECT_TRUE(s.GameName.empty() && s.DosBoxDir.empty() && s.GameDir.empty() && s.GameExe.empty());
}

// Each field reaches the member of its name and no other; a field of another kind is refused.
TEST(GameSettings, FieldsNameTheirOwnMembers) {
  // Pointers to members let the loops below set the expected member directly, without going
  // through the lookup under test.
  const std::pair<Field, std::string GameSettings::*> texts[] = {
      {Field::GameName, &GameSettings::GameName},
      {Field::DosBoxDir, &GameSettings::DosBoxDir},
      {Field::GameDir, &GameSettings::GameDir},
      {Field::GameExe, &GameSettings::GameExe}};
  const std::pair<Field, std::optional<int> GameSettings::*> choices[] = {
      {Field::Overclock, &GameSettings::OverclockChoice},
      {Field::Cycles, &GameSettings::CyclesChoice},
      {Field::Ram, &GameSettings::RamChoice}};
  const std::pair<Field, bool GameSettings::*> flags[] = {
      {Field::SoundBlaster, &GameSettings::SoundBlaster},
      {Field::Gus, &GameSettings::Gus},
      {Field::PcSpeaker, &GameSettings::PcSpeaker},
      {Field::Xms, &GameSettings::Xms},
      {Field::Ems, &GameSettings::Ems},
      {Field::Umb, &GameSettings::Umb}};
  for (const auto& [field, member] : texts) {
    GameSettings byField, direct;
    byField.Text(field) = "x";
    direct.*member = "x";
    // Comparing whole records catches a write to the wrong member as well as a missing one: had
    // GameDir's text landed in GameExe, both members would differ.
    EXPECT_TRUE(byField == direct) << field;
    EXPECT_THROW(byField.Choice(field), std::invalid_argument);
    EXPECT_THROW(byField.Flag(field), std::invalid_argument);
  }
  for (const auto& [field, member] : choices) {
    GameSettings byField, direct;
    // Any position would do, as a fresh record holds none; 2 is written through the returned
    // reference.
    byField.Choice(field) = 2;
    direct.*member = 2;
    EXPECT_TRUE(byField == direct) << field;
    EXPECT_THROW(byField.Text(field), std::invalid_argument);
  }
  for (const auto& [field, member] : flags) {
    GameSettings byField, direct;
    byField.Flag(field) = true;
    direct.*member = true;
    EXPECT_TRUE(byField == direct) << field;
    EXPECT_THROW(byField.Text(field), std::invalid_argument);
  }
  GameSettings s;
  // Binding is in none of the three tables above, and Text refuses it too.
  EXPECT_THROW(s.Text(Field::Binding), std::invalid_argument);
}

// A failing assertion names the button and the field, inside the values GoogleTest prints.
TEST(EnumNames, FailuresNameTheButtonAndTheField) {
  // GoogleTest adds the parentheses around an optional's value and a tuple's members; the names
  // inside must come from the enums' own printers.
  EXPECT_EQ(testing::PrintToString(PadButton::Minus), "PadButton::Minus");
  EXPECT_EQ(testing::PrintToString(std::optional<Field>(Field::GameDir)), "(Field::GameDir)");
  EXPECT_EQ(testing::PrintToString(std::make_tuple(PadButton::Up, Field::Binding)),
            "(PadButton::Up, Field::Binding)");
}

}  // namespace
}  // namespace orvandel
