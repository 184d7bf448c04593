// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#ifdef ORVANDEL_QUIT_WHEN_IDLE
#include "bench/QuitWhenShown.h"
#endif

#include "binding/KeyBinding.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/main_window/MainWindow.h"

// Settles everything that can end the run early before the application object is built: the
// command line's own answer, then the save folder, then the check for a display. Only after that
// come the key binding, the main window and the event loop, whose result is the exit status.
int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const orvandel::ui::CommandLine commandLine = orvandel::ui::ParseCommandLine(arguments);
  // This tests whether a status is there, not its value: status 0 also ends the run, with its text
  // on stdout instead of stderr.
  if (commandLine.exitStatus) {
    std::fputs(commandLine.text.toLocal8Bit().constData(),
               *commandLine.exitStatus ? stderr : stdout);
    return *commandLine.exitStatus;
  }
  if (!commandLine.folder.isEmpty()) {
    const QString error = orvandel::ui::EnterSaveFolder(commandLine.folder);
    if (!error.isEmpty()) {
      std::fputs(error.toLocal8Bit().constData(), stderr);
      return 2;
    }
  }
  // Without a display Qt would abort with a screenful of plugin advice.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !commandLine.displayChosen) {
    std::fputs("orvandel: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
               stderr);
    return 1;
  }
  orvandel::ui::Application application(argc, argv);
  orvandel::KeyBinding binding;
  // Locals go in reverse order: the window first, then the binding it was given, and the
  // application last, as widgets need one while they live.
  orvandel::ui::MainWindow Form1(binding);
  Form1.show();
#ifdef ORVANDEL_QUIT_WHEN_IDLE
  // The start-up measurement's build: gone as soon as the first screen is up.
  orvandel::bench::QuitWhenShown quit(Form1);
#endif
  return application.exec();
}
