// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/PadPicture.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "ui/main_window/MainWindowLayout.h"

namespace orvandel::ui {

namespace {

// A pad button's outline in the drawing: its place with a 2 pixel margin.
QRect Outline(const QRect& button) { return button.adjusted(-2, -2, 2, 2); }

}  // namespace

void PaintPad(QPainter& painter, const QWidget& picture) {
  const QPoint origin = picture.pos();  // the pad table is in page coordinates
  const QColor ink = picture.palette().color(QPalette::Dark);

  // The handheld's body.
  painter.setPen(QPen(ink, 1.5));
  painter.drawRoundedRect(QRectF(picture.rect()).adjusted(14.5, 1.5, -14.5, -1.5), 18, 18);

  painter.setPen(QPen(ink, 1));
  for (const PadControl& pad : PadControls()) {
    painter.drawRoundedRect(
        QRectF(Outline(pad.buttonPlace).translated(-origin)).adjusted(.5, .5, -.5, -.5), 3, 3);
  }
  painter.setPen(QPen(ink, 1, Qt::DotLine));
  for (const QPolygonF& line : PadLeaderLines()) painter.drawPolyline(line.translated(-origin));
}

std::vector<QPolygonF> PadLeaderLines() {
  std::vector<QPolygonF> lines;
  for (const PadControl& pad : PadControls()) {
    const QRect button = Outline(pad.buttonPlace);
    const QRectF field(pad.fieldPlace);
    // From the button's side that faces the field to the field's facing side, level with the
    // field's middle where the button's side reaches it, else as near to that as the side
    // goes: the lines of buttons stacked beside each other's fields must not meet.
    const bool fieldLeft = field.center().x() < button.center().x();
    const QPointF to(fieldLeft ? field.right() : field.left(), field.center().y());
    const qreal fromY = std::clamp(to.y(), button.top() + 3.5, button.bottom() - 2.5);
    const QPointF from(fieldLeft ? button.left() : button.right() + 1, fromY);
    if (from.y() == to.y()) {
      lines.push_back(QPolygonF{from, to});
      continue;
    }
    const qreal kneeX = fieldLeft ? to.x() + 6 : to.x() - 6;
    const qreal middle = (from.x() + kneeX) / 2;
    lines.push_back(QPolygonF{from, {middle, from.y()}, {middle, to.y()}, to});
  }
  return lines;
}

}  // namespace orvandel::ui
