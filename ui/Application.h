#pragma once

#include <QApplication>
#include <functional>

namespace orvandel::ui {

// The application object: its title, the windows' font, and the top-level handler that
// shows any exception escaping an event handler in the error box.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one event handler as the top-level handler would: an exception it throws is shown in
// the error box and goes no further, so it never crosses Qt's event loop.
void RunHandler(const std::function<void()>& handler);

// "MS Sans Serif" at 8 points where the system or Debian's look-alike has it, else an 11 px sans.
QFont WindowFont();

}  // namespace orvandel::ui
