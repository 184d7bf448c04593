// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvandel {

// One button of the on-screen PC keyboard, placed in the keyboard window's client area.
struct KeyButton {
  int top;
  int left;
  int width;
  int height;
  std::string_view control;
  std::string_view caption;  // empty for a blank key
  std::optional<std::string_view> keyName;
  std::string_view spokenName;  // the key in words, for screen readers
};

inline constexpr std::size_t kKeyButtonCount = 102;

const std::array<KeyButton, kKeyButtonCount>& KeyTable();

// The key name a button produces, nothing for the keys that produce none (or no such button).
std::optional<std::string_view> KeyNameAt(std::size_t button);

// The button that produces a key name, spelled as the table spells it; nullptr for none.
const KeyButton* KeyOfName(std::string_view keyName);

}  // namespace orvandel
