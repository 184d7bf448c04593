// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace orvandel::ui {

// Places a window at half the width and height (integer halves) of the primary screen's
// available area less the given amounts, from that area's origin; at 0,0 when there is no
// screen.
void PlaceOnScreen(QWidget& window, int lessLeft, int lessTop);

}  // namespace orvandel::ui
