#pragma once

// For the start-up measurement: quits the application once the window has been painted on
// its exposed (mapped) surface and the event loop has run dry, so that a run times exec to
// the first screen shown, on any platform.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace orvandel::bench {

class QuitWhenShown : public QObject {
 public:
  explicit QuitWhenShown(QWidget& window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window only paints once its surface is exposed; the zero timer lets this paint and
    // the flush to the screen finish.
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return false;
  }
};

}  // namespace orvandel::bench
