// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// The keyboard window's controls other than the key buttons, which come from the key table.
std::span<const ControlRow> KeyboardWindowControls();

}  // namespace orvandel::ui
