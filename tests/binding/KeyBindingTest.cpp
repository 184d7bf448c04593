// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "binding/KeyBinding.h"
#include "binding/KeyTable.h"

namespace orvandel {
namespace {

// The main window's binding fields, as far as key binding can see them.
struct Fields : BindingTarget {
  // Starts as a default GameSettings, as does the expected one in the test, so a binding no step
  // touches compares equal.
  GameSettings settings;
  void SetBinding(PadButton button, const KeyName& key) override { settings.Binding(button) = key; }
};

// Finds the table index PressKeyButton takes, so the scenarios can name a control whatever its
// row. An unknown name marks the test failed and gives row 0, so the remaining steps still run.
std::size_t ButtonOf(std::string_view control) {
  for (std::size_t i = 0; i < KeyTable().size(); ++i) {
    if (KeyTable()[i].control == control) return i;
  }
  ADD_FAILURE() << control;
  return 0;
}

// The pad number goes to BeginBinding as it stands, so a scenario can also pass 0, 11 or -1.
struct Begin {
  int pad;
};
struct Press {
  std::string_view control;
};
// Holds no data: which alternative the variant holds is the whole step.
struct Use {};
using Step = std::variant<Begin, Press, Use>;

// The steps run in order on one KeyBinding, and the last three fields describe the state after the
// final step, so a value in between shows only if it lasts.
struct Scenario {
  // Becomes part of the test's name through the lambda that ends the suite, so it must be unique
  // and made of letters and digits.
  const char* what;
  std::vector<Step> steps;
  std::map<PadButton, std::string> bound;  // every other binding keeps its initial value
  std::string chosen;
  int pending;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Scenario's namespace;
// without it a failure would print the raw bytes.
void PrintTo(const Scenario& x, std::ostream* os) { *os << x.what; }

class Lifecycle : public ::testing::TestWithParam<Scenario> {};

TEST_P(Lifecycle, BindsWhatTheStepsSay) {
  const auto& sc = GetParam();
  KeyBinding binding;
  Fields fields;
  for (const auto& step : sc.steps) {
    // A variant holds one alternative, so just one of these three tests acts on a step.
    if (auto* b = std::get_if<Begin>(&step)) binding.BeginBinding(b->pad);
    if (auto* p = std::get_if<Press>(&step)) binding.PressKeyButton(ButtonOf(p->control));
    if (std::holds_alternative<Use>(step)) binding.UseKey(fields);
  }
  GameSettings expected;
  for (const auto& [button, key] : sc.bound) expected.Binding(button) = key;
  // Compares the bindings as a whole, so a key written to a second, wrong button fails too.
  EXPECT_EQ(fields.settings.Bindings, expected.Bindings);
  EXPECT_EQ(binding.ChosenKey(), sc.chosen);
  EXPECT_EQ(binding.PendingPad(), sc.pending);
}

// The chosen key and the pending pad outlive UseKey: with key_a picked for pad 3, Begin{10} and
// Use give key_a to Minus as well. In the rebinding scenario B first takes key_space, X takes
// key_enter, then B takes key_esc, and X must keep its own. In the out-of-range scenario the first
// Use runs before any Begin and the following ones with 0, 11 and -1; nothing is bound, yet the
// last number stays pending.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Lifecycle,
    ::testing::Values(Scenario{"Nothing", {}, {}, "", 0},
                      Scenario{"UseBeforeAnyPickBindsEmpty",
                               {Begin{3}, Press{"SpeedButton17"}, Use{}},
                               {{PadButton::A, ""}},
                               "",
                               3},
                      Scenario{"PickCarriesOverToTheNextBinding",
                               {Begin{3}, Press{"SpeedButton46"}, Use{}, Begin{10}, Use{}},
                               {{PadButton::A, "key_a"}, {PadButton::Minus, "key_a"}},
                               "key_a",
                               10},
                      Scenario{"SeveralPicksBindTheLast",
                               {Begin{1}, Press{"SpeedButton1"}, Press{"SpeedButton88"},
                                Press{"SpeedButton67"}, Use{}},
                               {{PadButton::L1, "key_slash"}},
                               "key_slash",
                               1},
                      Scenario{"NamelessKeysLeaveThePick",
                               {Begin{2}, Press{"SpeedButton102"}, Press{"SpeedButton75"},
                                Press{"SpeedButton77"}, Press{"SpeedButton80"}, Use{}},
                               {{PadButton::R1, "key_kp_0"}},
                               "key_kp_0",
                               2},
                      Scenario{
                          "RebindingReplacesOnlyThatButton",
                          {Begin{5}, Press{"SpeedButton73"}, Use{}, Begin{6},
                           Press{"SpeedButton44"}, Use{}, Begin{5}, Press{"SpeedButton1"}, Use{}},
                          {{PadButton::B, "key_esc"}, {PadButton::X, "key_enter"}},
                          "key_esc",
                          5},
                      Scenario{"PadNumbersOutsideTheRangeChangeNothing",
                               {Press{"SpeedButton1"}, Use{}, Begin{0}, Use{}, Begin{11}, Use{},
                                Begin{-1}, Use{}},
                               {},
                               "key_esc",
                               -1},
                      Scenario{"EveryNumberReachesItsButtonAndNeverADirection",
                               {Press{"SpeedButton73"},
                                Begin{1},
                                Use{},
                                Begin{2},
                                Use{},
                                Begin{3},
                                Use{},
                                Begin{4},
                                Use{},
                                Begin{5},
                                Use{},
                                Begin{6},
                                Use{},
                                Begin{7},
                                Use{},
                                Begin{8},
                                Use{},
                                Begin{9},
                                Use{},
                                Begin{10},
                                Use{}},
                               {{PadButton::L1, "key_space"},
                                {PadButton::R1, "key_space"},
                                {PadButton::A, "key_space"},
                                {PadButton::Y, "key_space"},
                                {PadButton::B, "key_space"},
                                {PadButton::X, "key_space"},
                                {PadButton::Select, "key_space"},
                                {PadButton::Start, "key_space"},
                                {PadButton::Plus, "key_space"},
                                {PadButton::Minus, "key_space"}},
                               "key_space",
                               10}),
    [](const auto& instance) { return std::string(instance.param.what); });

}  // namespace
}  // namespace orvandel
