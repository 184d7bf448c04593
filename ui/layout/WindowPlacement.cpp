// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvandel::ui {

void PlaceOnScreen(QWidget& window, int lessLeft, int lessTop) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    window.move(0, 0);
    return;
  }
  // The area left by task bars and docks, wherever the primary screen lies on the desktop.
  const QRect area = screen->availableGeometry();
  window.move(area.x() + area.width() / 2 - lessLeft, area.y() + area.height() / 2 - lessTop);
}

}  // namespace orvandel::ui
