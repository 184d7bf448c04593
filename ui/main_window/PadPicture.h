// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPolygonF>
#include <QWidget>
#include <vector>

namespace orvandel::ui {

// The three pictures of the main window, drawn by code: Image1 the pad drawing (each pad
// button's outline with a leader line to its binding field), Image2 the title banner, Image3
// the small logo. Nothing for any other name.
QWidget* CreatePicture(const char* name, QWidget* parent);

// The pad drawing's dotted leader lines, one per pad button, in page coordinates: each runs
// from the button's outline to the side of its binding field.
std::vector<QPolygonF> PadLeaderLines();

}  // namespace orvandel::ui
