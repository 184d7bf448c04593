// SPDX-License-Identifier: GPL-3.0-or-later
// The file actions: open, save, save in, and what the title and the notes say of them.
#include <QFile>
#include <QShortcut>
#include <cstring>
#include <stdexcept>

#include "reading/LoadGameConfig.h"
#include "ui/ErrorBox.h"
#include "ui/FolderChooser.h"
#include "ui/HandlerGuard.h"
#include "ui/LocalText.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

namespace {

std::runtime_error FolderError(const char* doing, const QString& folder, const std::string& why) {
  return std::runtime_error(
      Local8Bit(QStringLiteral("Cannot %1 %2: %3")
                    .arg(QLatin1String(doing), HomeAsTilde(folder), QString::fromLocal8Bit(why))));
}

}  // namespace

void MainWindow::AddFileShortcuts() {
  const std::pair<QKeyCombination, void (MainWindow::*)()> keys[] = {
      {Qt::CTRL | Qt::Key_O, &MainWindow::OpenGameConfig},
      {Qt::CTRL | Qt::Key_S, &MainWindow::SaveGameConfig},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, &MainWindow::SaveGameConfigIn},
  };
  for (const auto& [key, handler] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, handler = handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  }
}

void MainWindow::SaveGameConfig() {
  // From the menu the current directory is the home folder, where files of different games
  // would replace each other.
  if (saveFolder_.AsksFirst()) return SaveGameConfigIn();
  save_.SaveGameConfig(SettingsToSave());
}

void MainWindow::SaveGameConfigIn() {
  // Settings that would be refused are refused before the user picks a folder for them.
  const GameSettings settings = SettingsToSave();
  const QString folder =
      ChooseFolder(this, QStringLiteral("Save Game Config In"), saveFolder_.ChooserStart());
  if (folder.isEmpty()) return;
  if (const int error = saveFolder_.Enter(folder, FolderUse::Save)) {
    throw FolderError("save in", folder, std::strerror(error));
  }
  ShowTitle();
  save_.SaveGameConfig(settings);
}

void MainWindow::OpenGameConfig() {
  const QString folder =
      ChooseFolder(this, QStringLiteral("Open Game Config"), saveFolder_.ChooserStart());
  if (!folder.isEmpty()) OpenFolder(folder);
}

void MainWindow::OpenFolder(const QString& folder, const QString& script) {
  LoadedGameConfig opened;
  try {
    opened = LoadGameConfig(QFile::encodeName(folder).toStdString(),
                            QFile::encodeName(script).toStdString());
  } catch (const FolderUnreadable& unreadable) {
    throw FolderError("open", folder, unreadable.reason());
  }
  if (const int error = saveFolder_.Enter(folder, FolderUse::Open)) {
    throw FolderError("open", folder, std::strerror(error));
  }
  ShowSettings(opened.settings);
  ShowTitle();
  if (!opened.found) {
    // Else a wrong folder would silently empty the window.
    ShowNotesBox(QStringLiteral("%1 holds no earlier save (dosbox.conf, mapper.txt or a launch "
                                "script): the window starts fresh.")
                     .arg(saveFolder_.TildePath()),
                 {});
  }
  ShowNotes(opened.notes);
}

void MainWindow::ShowNotes(const std::vector<Note>& notes) {
  if (notes.empty()) return;
  QStringList lines;
  for (const Note& note : notes) lines << QString::fromLocal8Bit(NoteText(note));
  ShowNotesBox(QStringLiteral("Opened %1, but not everything in it was taken as it stands:")
                   .arg(saveFolder_.TildePath()),
               lines);
}

void MainWindow::ShowTitle() {
  // "[*]" in a title is Qt's mark for unsaved changes; doubled it stands for itself.
  QString folder = saveFolder_.TildePath();
  folder.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(QStringLiteral("Orvandel - ") + folder);
}

}  // namespace orvandel::ui
