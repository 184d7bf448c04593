// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace orvandel::ui {

// A window takes no input while a long piece of work runs (a copy to the card, an unpack),
// from its first moment: a folder opened meanwhile would change the window's save under it.
// Its dialogs and boxes answer as usual; everything else of the window (its controls, its
// actions' shortcuts, its menus, a drop, closing it) waits for the work to end.
class WindowHeld : public QObject {
 public:
  explicit WindowHeld(QWidget& window);
  ~WindowHeld() override;
  WindowHeld(const WindowHeld&) = delete;
  WindowHeld& operator=(const WindowHeld&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window, its controls, actions and menus; not a dialog it shows.
  bool OfTheWindow(const QObject* object) const;

  QWidget& window_;
};

}  // namespace orvandel::ui
