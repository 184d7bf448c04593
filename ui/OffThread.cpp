// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OffThread.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace orvandel::ui {

void RunOffThread(const std::function<void()>& work, const std::function<void()>& tick) {
  std::exception_ptr failure;
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  if (tick) {
    QObject::connect(&poll, &QTimer::timeout, tick);
    poll.start(50);
  }
  thread->start();
  loop.exec();
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvandel::ui
