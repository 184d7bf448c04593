// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PlatformStart.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvandel::ui {

namespace {

// Qt's handler is a plain function: the one start being made.
std::atomic<PlatformStart*> current = nullptr;

}  // namespace

PlatformStart::PlatformStart(std::function<int()> end) : end_(std::move(end)) {
  current = this;
  previous_ = qInstallMessageHandler(&PlatformStart::Handle);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &pipe_);
}

PlatformStart::~PlatformStart() {
  ::sigaction(SIGPIPE, &pipe_, nullptr);
  qInstallMessageHandler(previous_);
  current = nullptr;
  const std::lock_guard lock(heldLock_);
  for (const Held& held : held_) {
    const QMessageLogContext context(held.file, held.line, held.function, held.category);
    qt_message_output(held.type, context, held.text);
  }
}

void PlatformStart::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  PlatformStart* start = current;
  if (!start) return qt_message_output(type, context, text);  // handed back meanwhile
  if (type == QtFatalMsg) {
    // The screenful Qt would print before it aborts says nothing the line does not; the
    // reading thread, if any, is waited for by end().
    const int status = start->end_();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }
  const std::lock_guard lock(start->heldLock_);
  start->held_.push_back(
      {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace orvandel::ui
