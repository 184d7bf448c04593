// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/GameSettings.h"

#include <stdexcept>
#include <utility>

namespace orvandel {

namespace {

// Holds the fixed tables behind the settings and answers questions about settings by looking them
// up. Pad buttons are found by enum position or by pad number, list picks by position, and named
// fields through tables of member pointers that lead into one GameSettings. The tables are
// compile-time constants, so a GameSettings built during static start-up already finds its initial
// bindings here. These rows must stay in the order of PadButton, because InfoOf and
// InitialBindings index by it.
constexpr std::array<PadButtonInfo, kPadButtonCount> kPadButtons{{
    {PadButton::Up, std::nullopt, "key_up"},
    {PadButton::Left, std::nullopt, "key_left"},
    {PadButton::Down, std::nullopt, "key_down"},
    {PadButton::Right, std::nullopt, "key_right"},
    {PadButton::L1, 1, ""},
    {PadButton::R1, 2, ""},
    {PadButton::A, 3, ""},
    {PadButton::Y, 4, ""},
    {PadButton::B, 5, ""},
    {PadButton::X, 6, ""},
    {PadButton::Select, 7, ""},
    {PadButton::Start, 8, ""},
    {PadButton::Plus, 9, ""},
    {PadButton::Minus, 10, ""},
}};

// Shares its positions with kOverclockMhz: pick 3 shows "CPU @ 240Mhz" and yields "240", so an
// item added to one list must go into the other at the same place.
constexpr std::array<std::string_view, 7> kOverclockItems{
    "CPU @ 200Mhz", "CPU @ 210Mhz", "CPU @ 220Mhz", "CPU @ 240Mhz",
    "CPU @ 250Mhz", "CPU @ 266Mhz", "CPU @ 270Mhz"};
constexpr std::array<std::string_view, 7> kOverclockMhz{"200", "210", "220", "240",
                                                        "250", "266", "270"};
constexpr std::array<std::string_view, 7> kCyclesItems{"1000", "1200", "1400", "1600",
                                                       "1800", "2000", "2200"};
constexpr std::array<std::string_view, 4> kRamItems{"1", "2", "4", "8"};

template <std::size_t N>
std::optional<std::string_view> ItemAt(const std::array<std::string_view, N>& items,
                                       std::optional<int> choice) {
  // Position 0 is a real pick, so a missing pick is told by the empty optional, not by the number.
  // In a list of 7, position 6 is the last that passes, and -1 or 7 gives nothing.
  if (!choice || *choice < 0 || static_cast<std::size_t>(*choice) >= N) return std::nullopt;
  return items[static_cast<std::size_t>(*choice)];
}

// The members the fields name, by kind.
template <typename T>
using Member = std::pair<Field, T GameSettings::*>;
constexpr Member<std::string> kTexts[] = {{Field::GameName, &GameSettings::GameName},
                                          {Field::DosBoxDir, &GameSettings::DosBoxDir},
                                          {Field::GameDir, &GameSettings::GameDir},
                                          {Field::GameExe, &GameSettings::GameExe}};
constexpr Member<std::optional<int>> kChoices[] = {
    {Field::Overclock, &GameSettings::OverclockChoice},
    {Field::Cycles, &GameSettings::CyclesChoice},
    {Field::Ram, &GameSettings::RamChoice}};
constexpr Member<bool> kFlags[] = {{Field::SoundBlaster, &GameSettings::SoundBlaster},
                                   {Field::Gus, &GameSettings::Gus},
                                   {Field::PcSpeaker, &GameSettings::PcSpeaker},
                                   {Field::Xms, &GameSettings::Xms},
                                   {Field::Ems, &GameSettings::Ems},
                                   {Field::Umb, &GameSettings::Umb}};

// Returns a reference into the caller's settings, so Text, Choice and Flag serve for writing as
// well as reading.
template <typename T, std::size_t N>
T& MemberOf(GameSettings& settings, const Member<T> (&members)[N], Field field, const char* kind) {
  for (const auto& [named, member] : members) {
    if (named == field) return settings.*member;
  }
  // Field::Binding is in none of the three tables and so ends here whichever is searched, as does
  // a field of the wrong kind, such as Ram asked for as a text.
  throw std::invalid_argument(std::string("not a ") + kind + " field");
}

}  // namespace

const std::array<PadButtonInfo, kPadButtonCount>& PadButtons() { return kPadButtons; }

const PadButtonInfo& InfoOf(PadButton button) {
  return kPadButtons[static_cast<std::size_t>(button)];
}

std::optional<PadButton> PadButtonOf(int padNumber) {
  for (const auto& info : kPadButtons) {
    // The four directions hold no number and so cannot match; 3 gives A, and 0, where KeyBinding
    // starts, gives nothing.
    if (info.padNumber == padNumber) return info.button;
  }
  return std::nullopt;
}

std::array<KeyName, kPadButtonCount> GameSettings::InitialBindings() {
  std::array<KeyName, kPadButtonCount> bindings;
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    // The directions start with their arrow key names, the ten numbered buttons with an empty one.
    bindings[i] = kPadButtons[i].initialBinding;
  }
  return bindings;
}

std::string& GameSettings::Text(Field field) { return MemberOf(*this, kTexts, field, "text"); }
std::optional<int>& GameSettings::Choice(Field field) {
  return MemberOf(*this, kChoices, field, "list");
}
bool& GameSettings::Flag(Field field) { return MemberOf(*this, kFlags, field, "flag"); }

std::span<const std::string_view> OverclockItems() { return kOverclockItems; }
std::span<const std::string_view> CyclesItems() { return kCyclesItems; }
std::span<const std::string_view> RamItems() { return kRamItems; }

std::string CyclesLine(const GameSettings& settings) {
  // A missing or out-of-range pick still gives a complete line, with 1800, the item at position 4.
  return "cycles=" + std::string(ItemAt(kCyclesItems, settings.CyclesChoice).value_or("1800"));
}

std::string RamLine(const GameSettings& settings) {
  return "memsize=" + std::string(ItemAt(kRamItems, settings.RamChoice).value_or("8"));
}

std::optional<std::string> OverclockMhz(std::optional<int> choice) {
  // There is no fallback value here, unlike in CyclesLine and RamLine, so the caller can tell that
  // no clock was picked.
  if (auto mhz = ItemAt(kOverclockMhz, choice)) return std::string(*mhz);
  return std::nullopt;
}

}  // namespace orvandel
