// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainter>
#include <QPalette>
#include <QRect>

namespace orvandel::ui {

// A one-pixel edge around rect: its top and left in one colour, its bottom and right in the
// other. Plain fills, the cheapest thing the raster engine draws.
inline void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
                     const QColor& bottomRight) {
  const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  painter.fillRect(x, y, w - 1, 1, topLeft);
  painter.fillRect(x, y + 1, 1, h - 2, topLeft);
  painter.fillRect(x, y + h - 1, w, 1, bottomRight);
  painter.fillRect(x + w - 1, y, 1, h - 1, bottomRight);
}

// The face of a push button with its two edges, lit from the top left when raised and from
// the bottom right when pressed.
inline void DrawButtonFace(QPainter& painter, const QRect& rect, const QPalette& colours,
                           bool down) {
  const QColor& light = colours.color(QPalette::Light);
  const QColor& midlight = colours.color(QPalette::Midlight);
  const QColor& dark = colours.color(QPalette::Dark);
  const QColor& shadow = colours.color(QPalette::Shadow);
  painter.fillRect(rect.adjusted(2, 2, -2, -2), colours.button());
  DrawEdge(painter, rect, down ? shadow : light, down ? light : shadow);
  DrawEdge(painter, rect.adjusted(1, 1, -1, -1), down ? dark : midlight, down ? midlight : dark);
}

}  // namespace orvandel::ui
