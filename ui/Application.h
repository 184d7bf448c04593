// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <functional>

namespace orvandel::ui {

// The application object: its title, the windows' font and style.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
};

// The application's top-level handler: every event handler of the windows runs under it, so
// an exception it throws is shown in the error box and never crosses Qt's event loop.
void RunHandler(const std::function<void()>& handler);

// "MS Sans Serif" at 8 points where the system or Debian's look-alike has it; on a scaled
// screen, where the look-alike's bitmaps cannot follow, its outline sibling "Tahoma" at 8
// points; else an 11 px sans.
QFont WindowFont();

}  // namespace orvandel::ui
