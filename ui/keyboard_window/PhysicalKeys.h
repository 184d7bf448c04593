// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/qnamespace.h>
#include <optional>
#include <string_view>

class QKeyEvent;

namespace orvandel::ui {

// The key name of the key table that a physical key press stands for, nothing for a key the
// table lacks. Shift, Ctrl and Alt are told left from right by the X keycode where the
// platform gives one (xkbKeycodes), and count as the left key otherwise.
std::optional<std::string_view> KeyNameOf(int key, Qt::KeyboardModifiers modifiers,
                                          quint32 nativeScanCode, bool xkbKeycodes);
std::optional<std::string_view> KeyNameOf(const QKeyEvent& event);

}  // namespace orvandel::ui
