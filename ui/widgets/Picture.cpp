// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Picture.h"

#include <QPainter>

namespace orvandel::ui {

// Runs the given paint function at each repaint, handing it the widget so that it can read place
// and palette.
Picture::Picture(PaintPicture paint, QWidget* parent) : QWidget(parent), paint_(paint) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Picture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_(painter, *this);
}

}  // namespace orvandel::ui
