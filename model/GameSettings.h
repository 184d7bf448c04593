// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvandel {

// The handheld's pad, in the order the main window draws it.
enum class PadButton {
  Up,
  Left,
  Down,
  Right,
  L1,
  R1,
  A,
  Y,
  B,
  X,
  Select,
  Start,
  Plus,
  Minus,
};

inline constexpr std::size_t kPadButtonCount = 14;

struct PadButtonInfo {
  PadButton button;
  std::optional<int> padNumber;  // only the ten bindable buttons have one
  std::string_view initialBinding;
};

// One row per PadButton, in enum order.
const std::array<PadButtonInfo, kPadButtonCount>& PadButtons();
const PadButtonInfo& InfoOf(PadButton button);

// The bindable pad button for 1..10, nothing for any other number.
std::optional<PadButton> PadButtonOf(int padNumber);

using KeyName = std::string;

// A setting of the record by name: what a control of the main window holds, and what a refusal
// of the settings names. Binding stands for the key of one pad button, named beside it.
enum class Field {
  GameName,
  DosBoxDir,
  GameDir,
  GameExe,
  Overclock,
  Cycles,
  Ram,
  SoundBlaster,
  Gus,
  PcSpeaker,
  Xms,
  Ems,
  Umb,
  Binding,
};

struct GameSettings {
  std::string GameName;
  std::string DosBoxDir;
  std::string GameDir;
  std::string GameExe;
  // List positions; nothing picked is nullopt, and a position outside the list counts the same.
  std::optional<int> OverclockChoice;
  std::optional<int> CyclesChoice;
  std::optional<int> RamChoice;
  bool SoundBlaster = false;
  bool Gus = false;
  bool PcSpeaker = false;
  bool Xms = false;
  bool Ems = false;
  bool Umb = false;
  std::array<KeyName, kPadButtonCount> Bindings = InitialBindings();

  KeyName& Binding(PadButton button) { return Bindings[static_cast<std::size_t>(button)]; }
  const KeyName& Binding(PadButton button) const {
    return Bindings[static_cast<std::size_t>(button)];
  }

  // The member a field names: a text, a list position or a flag. Raises std::invalid_argument
  // for a field of another kind.
  std::string& Text(Field field);
  std::optional<int>& Choice(Field field);
  bool& Flag(Field field);

  static std::array<KeyName, kPadButtonCount> InitialBindings();

  bool operator==(const GameSettings&) const = default;
};

// The item texts of the three lists, in list order.
std::span<const std::string_view> OverclockItems();
std::span<const std::string_view> CyclesItems();
std::span<const std::string_view> RamItems();

std::string CyclesLine(const GameSettings& settings);
std::string RamLine(const GameSettings& settings);
// The clock in MHz for an overclock pick, nothing when no item is picked.
std::optional<std::string> OverclockMhz(std::optional<int> choice);

}  // namespace orvandel
