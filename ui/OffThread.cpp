// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OffThread.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace orvandel::ui {

namespace {

// How long a piece of work runs before its progress dialog shows.
constexpr int kProgressDelayMs = 400;

}  // namespace

// Auto reset and auto close are off because a count that reaches 1000 would otherwise reset and
// hide the dialog while the work is still finishing.
void SetUpProgressDialog(QProgressDialog& dialog, const QString& objectName, const QString& title) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(title);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setRange(0, 1000);
  dialog.setMinimumDuration(kProgressDelayMs);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  dialog.setMinimumWidth(420);
}

void RunOffThread(const std::function<void()>& work, const std::function<void()>& tick) {
  // Written only on the worker thread and read only after wait() has returned, so it needs no
  // lock.
  std::exception_ptr failure;
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  // The signal comes from the worker thread, so quit is queued to the loop's own thread: work that
  // ends before exec() starts still ends the loop.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  if (tick) {
    QObject::connect(&poll, &QTimer::timeout, tick);
    poll.start(50);
  }
  thread->start();
  loop.exec();
  // finished is emitted shortly before the thread really ends, and a QThread must not be destroyed
  // while it runs.
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvandel::ui
