// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace orvandel::ui {

// The font of the windows' fixed layout, in device-independent pixels so that no DPI setting
// grows it: "MS Sans Serif" at its 8 point size where the system or Debian's look-alike has
// it; on a scaled screen, where the look-alike's bitmaps cannot follow, its outline sibling
// "Tahoma"; else the system's sans, at the largest size up to 11 px at which the layout's
// captions fit. Every property is set, so that a font the platform's theme
// gives the application later changes none of it.
QFont WindowFont();

}  // namespace orvandel::ui
