// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the start-up measurement: once the window has been painted on its exposed (mapped)
// surface and the event loop has run dry, prints the wall clock (CLOCK_REALTIME, in
// nanoseconds) on standard output and quits. The caller takes the time from exec to that line,
// which leaves out the program's exit.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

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
      QTimer::singleShot(0, qApp, [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return false;
  }
};

}  // namespace orvandel::bench
