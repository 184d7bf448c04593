// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowHeld.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QEvent>
#include <QWidget>

namespace orvandel::ui {

// A filter on the application sees events before their receivers do, for the objects of all
// windows, hence the OfTheWindow test on each.
WindowHeld::WindowHeld(QWidget& window) : window_(window) { qApp->installEventFilter(this); }

WindowHeld::~WindowHeld() { qApp->removeEventFilter(this); }

bool WindowHeld::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (!OfTheWindow(watched)) return false;
      static_cast<QDropEvent*>(event)->ignore();
      return true;
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
      if (!OfTheWindow(watched)) return false;
      // Returning true only stops delivery. A close event starts out accepted, so without ignore()
      // the window would still close.
      event->ignore();
      return true;
    default:
      return false;
  }
}

// Climbs the parents until the window or a dialog is met. A button in a dialog owned by the window
// meets the dialog first and stays usable. The window is tested first, so it counts as held even
// if it is a dialog itself.
bool WindowHeld::OfTheWindow(const QObject* object) const {
  for (; object; object = object->parent()) {
    if (object == &window_) return true;
    if (qobject_cast<const QDialog*>(object)) return false;
  }
  return false;
}

}  // namespace orvandel::ui
