// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPolygonF>
#include <vector>

class QPainter;
class QWidget;

namespace orvandel::ui {

// The pad drawing on page 1: the handheld's body and each pad button's outline, with a dotted
// leader line to its binding field.
void PaintPad(QPainter& painter, const QWidget& picture);

// The pad drawing's dotted leader lines, one per pad button, in page coordinates: each runs
// from the button's outline to the side of its binding field.
std::vector<QPolygonF> PadLeaderLines();

}  // namespace orvandel::ui
