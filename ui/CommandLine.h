// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvandel::ui {

// What the command line asks for. Qt's standard options are accepted and left in argv for the
// application object, which takes them out itself.
struct CommandLine {
  // Set when the program ends before any window: its exit status, with the text for standard
  // output (status 0) or the one line for standard error.
  std::optional<int> exitStatus;
  QString text;
  QString folder;              // where the files are saved; empty: the current directory
  bool tryGame = false;        // "--try FOLDER": the game is tried once the window is up
  bool displayChosen = false;  // "-platform" or "-display" given: Qt is told where to draw
};

// Reads the arguments, the program's name first. Needs no application object and no display.
CommandLine ParseCommandLine(const QStringList& arguments);

// Makes `folder` the current directory if the files can be saved there; otherwise returns the
// line (with its newline) that says why not, and the current directory is unchanged.
QString EnterSaveFolder(const QString& folder);

}  // namespace orvandel::ui
