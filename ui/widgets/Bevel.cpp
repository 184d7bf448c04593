// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Bevel.h"

#include <QPainter>

#include "ui/look/Shading.h"

namespace orvandel::ui {

// Draws each inset and, last, the widget's own border as two nested edges one pixel apart, the
// inner with light and dark swapped.
void Bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor& dark = palette().color(QPalette::Dark);
  const QColor& light = palette().color(QPalette::Light);
  for (const QRect& frame : insets_ + QList<QRect>{rect()}) {
    DrawEdge(painter, frame, dark, light);
    DrawEdge(painter, frame.adjusted(1, 1, -1, -1), light, dark);
  }
}

}  // namespace orvandel::ui
