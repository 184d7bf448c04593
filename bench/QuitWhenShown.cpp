// SPDX-License-Identifier: GPL-3.0-or-later
// Linked only into the start-up measurement's programs: once the first window has been painted
// on its exposed (mapped) surface and the event loop has run dry, prints the wall clock
// (CLOCK_REALTIME, in nanoseconds) on standard output and quits. The caller takes the time from
// exec to that line, which leaves out the program's exit. The program itself is unchanged: the
// hook comes in with the application object.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

class QuitWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window only paints once its surface is exposed; the zero timer lets this paint and
    // the flush to the screen finish.
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, this, [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }
};

// Run by the application object's constructor, before any window exists.
void InstallQuitWhenShown() {
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new QuitWhenShown(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallQuitWhenShown)
