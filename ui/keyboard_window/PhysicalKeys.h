// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/qnamespace.h>
#include <optional>
#include <string_view>

class QKeyEvent;

namespace orvandel::ui {

// The key name of the key table that a physical key press stands for, nothing for a key the
// table lacks. The X keycode, where the platform gives one (xkbKeycodes), tells Shift, Ctrl and
// Alt left from right and the numeric pad's keys from the main block's; without one the left
// key counts, and the keypad modifier marks the pad.
std::optional<std::string_view> KeyNameOf(int key, Qt::KeyboardModifiers modifiers,
                                          quint32 nativeScanCode, bool xkbKeycodes);
std::optional<std::string_view> KeyNameOf(const QKeyEvent& event);

}  // namespace orvandel::ui
