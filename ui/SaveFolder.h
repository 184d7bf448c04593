// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orvandel::ui {

// Whether folder may be made the current directory, where the save writes its three files:
// for saving a directory this user may write, for opening one that may be entered. Gives 0,
// or the errno that says why not.
enum class FolderUse { Open, Save };
int CheckFolder(const QString& folder, FolderUse use);

// Where "Save Game Config" writes: the current directory, which the core's writers use as
// it is. A folder the user names (FOLDER, an open, "Save Game Config In") is entered at that
// moment and stays the save folder until the next one is named.
class SaveFolder {
 public:
  // On a start from the desktop menu the current directory is nobody's choice: the first
  // save asks where to save instead, starting at the home folder.
  explicit SaveFolder(bool menuStart = false) : menuStart_(menuStart) {}

  // Makes folder (relative to the current directory) the current directory if it passes the
  // check, and the save folder. Gives 0, or the errno that says why not, and then nothing
  // changed.
  int Enter(const QString& folder, FolderUse use);
  // Undoes an Enter: the directory open as former (taken before it) is the current directory
  // again, and no folder is named. Gives 0, or the errno that says why not.
  int Leave(int former);

  bool Named() const { return !path_.isEmpty(); }
  bool AsksFirst() const { return menuStart_ && !Named(); }
  // The named folder, the home folder written "~"; empty while none is named.
  QString TildePath() const;
  // Where a folder chooser starts when it kept none: the save folder as a path, none on a
  // menu start.
  QString ChooserStart() const;

 private:
  QString path_;  // absolute
  bool menuStart_;
};

// A path with the home folder written "~".
QString HomeAsTilde(const QString& path);

}  // namespace orvandel::ui
