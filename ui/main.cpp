// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "binding/KeyBinding.h"
#include "card/CardCommand.h"
#include "library/LibraryCommand.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/DisplayCheck.h"
#include "ui/PlatformStart.h"
#include "ui/main_window/MainWindow.h"
#include "unpack/UnpackCommand.h"

namespace {

// Does the first job the command line asks for: printing a text, copying to a card, handling a
// card's games or unpacking an archive, and otherwise showing the window. The console jobs return
// their exit status before a display is looked for. For the window, a refusal of FOLDER ends the
// run with 2 and a missing display with 1.
int Run(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const orvandel::ui::CommandLine commandLine = orvandel::ui::ParseCommandLine(arguments);
  if (commandLine.EndsBeforeWindow()) {
    // Status 0 prints to stdout, any other to stderr.
    std::fputs(commandLine.text.toLocal8Bit().constData(),
               *commandLine.exitStatus ? stderr : stdout);
    return *commandLine.exitStatus;
  }
  // Needs no display: it opens no window.
  using orvandel::card::Replacing;
  // With both options set, replace wins over replaceOlder.
  const Replacing replacing = commandLine.replace        ? Replacing::All
                              : commandLine.replaceOlder ? Replacing::Older
                                                         : Replacing::None;
  // Paths go to the commands as bytes in the encoding Qt uses for file names.
  const auto local = [](const QString& text) { return QFile::encodeName(text).toStdString(); };
  if (!commandLine.card.isEmpty()) {
    return orvandel::card::RunCardCommand(local(commandLine.card), local(commandLine.folder),
                                          replacing, stderr);
  }
  switch (commandLine.cardGames) {
    // Leaves the switch, so that the archive is looked at next.
    case orvandel::ui::CommandLine::CardGames::None:
      break;
    case orvandel::ui::CommandLine::CardGames::Check:
      return orvandel::library::RunCheckCard(local(commandLine.gamesCard), stdout, stderr);
    case orvandel::ui::CommandLine::CardGames::Remove:
      return orvandel::library::RunRemoveFromCard(local(commandLine.gamesCard),
                                                  local(commandLine.cardFolder), stdout, stderr);
    case orvandel::ui::CommandLine::CardGames::CopyFrom:
      return orvandel::library::RunCopyFromCard(local(commandLine.gamesCard),
                                                local(commandLine.cardFolder),
                                                local(commandLine.destination), replacing, stderr);
  }
  if (!commandLine.archive.isEmpty()) {
    return orvandel::unpack::RunUnpackCommand(local(commandLine.archive), local(commandLine.folder),
                                              stderr);
  }
  // FOLDER is read while the window is built; what refuses it comes before any window is shown.
  orvandel::ui::StartPreparation preparation(commandLine);
  // An empty error means no refusal: nothing is printed and the start goes on.
  const auto refused = [](const QString& error) {
    if (!error.isEmpty()) std::fputs(error.toLocal8Bit().constData(), stderr);
    return !error.isEmpty();
  };
  if (refused(preparation.RefusedAtOnce())) return 2;
  orvandel::ui::WindowStart start;
  const std::string platform = commandLine.platform.toLocal8Bit().toStdString();
  const std::string display = commandLine.display.toLocal8Bit().toStdString();
  // Without a display Qt would abort with a screenful of plugin advice. A refused FOLDER is
  // said first, as it would be with a display.
  const auto noDisplay = [&](const std::string& missing) {
    // The folder's refusal decides the status: 2 if there is one, else the display's 1 below.
    if (refused(preparation.Finish(start))) return 2;
    std::fprintf(stderr, "orvandel: %s\n", missing.c_str());
    return 1;
  };
  if (const std::string missing = orvandel::ui::MissingDisplay(platform, display);
      !missing.empty()) {
    return noDisplay(missing);
  }
  // The display found may still turn the connection away.
  std::optional<orvandel::ui::PlatformStart> connecting(std::in_place, [&] {
    return noDisplay(orvandel::ui::UnreachableDisplay(platform, display));
  });
  // Constructed while connecting exists, since Qt connects to the display in this constructor. It
  // keeps a reference to argc, so it must not outlive this call.
  orvandel::ui::Application application(argc, argv);
  // The connection stands by now, so its failure callback is dropped here rather than at the end
  // of Run.
  connecting.reset();
  orvandel::KeyBinding binding;
  // Declared after binding, which it refers to, so that it is destroyed first.
  orvandel::ui::MainWindow mainWindow(binding);
  // Fills start, which the next line moves into the window.
  if (refused(preparation.Finish(start))) return 2;
  // Comes before show(), because showEvent picks up the notes, refusal and proposal that this call
  // stores.
  mainWindow.Start(std::move(start));
  if (commandLine.tryGame) mainWindow.TryWhenShown();
  mainWindow.show();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // What nothing on the way caught ends the start with one line, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvandel: %s\n", e.what());
  } catch (...) {
    std::fputs("orvandel: unexpected error\n", stderr);
  }
  // Reached only from the two handlers, as Run's own status is returned inside the try.
  return 2;
}
