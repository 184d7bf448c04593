// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

#include <QString>
#include <QtGlobal>
#include <functional>
#include <mutex>
#include <vector>

namespace orvandel::ui {

// Held while the application object connects to the display. A display that answered the
// check may still turn the connection away (its server died, reset or is full), and Qt then
// gives up with a fatal message and an abort: instead the start ends with what end() gives,
// its one line written and its exit status returned; a server gone before it took the
// client's first words would otherwise end the start with a silent SIGPIPE. Qt's other messages
// meanwhile are held and passed on, in their order, once the application object is made.
class PlatformStart {
 public:
  explicit PlatformStart(std::function<int()> end);
  ~PlatformStart();
  PlatformStart(const PlatformStart&) = delete;
  PlatformStart& operator=(const PlatformStart&) = delete;

 private:
  struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
  };
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  std::function<int()> end_;
  QtMessageHandler previous_;
  struct sigaction pipe_ {};  // as it was, for the program and what it starts
  std::mutex heldLock_;       // Qt's event thread may speak meanwhile
  std::vector<Held> held_;
};

}  // namespace orvandel::ui
