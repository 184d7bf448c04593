// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace orvandel::ui {

// The application object: its title, the windows' font, style and icon.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
};

}  // namespace orvandel::ui
