// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace orvandel::ui {

// "MS Sans Serif" at 8 points where the system or Debian's look-alike has it; on a scaled
// screen, where the look-alike's bitmaps cannot follow, its outline sibling "Tahoma" at 8
// points; else an 11 px sans.
QFont WindowFont();

}  // namespace orvandel::ui
