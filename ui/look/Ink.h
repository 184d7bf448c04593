// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

namespace orvandel::ui {

// The colour of thin lines on the window's background (the pad drawing, the edges of fields
// that only show a value): the background taken towards the text colour only as far as a
// contrast of 3:1 needs, so the lines stay light but can be made out under light and dark
// palettes alike.
QColor LineInk(const QPalette& colours);

}  // namespace orvandel::ui
