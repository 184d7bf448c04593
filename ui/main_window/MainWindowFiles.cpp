// SPDX-License-Identifier: GPL-3.0-or-later
// The file actions: open, save, save in, and what the title and the notes say of them.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "output/GameFileWriters.h"
#include "reading/LoadGameConfig.h"
#include "reading/Proposals.h"
#include "ui/ErrorBox.h"
#include "ui/FolderChooser.h"
#include "ui/LocalText.h"
#include "ui/Remembered.h"
#include "ui/TopLevelHandler.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

std::runtime_error MainWindow::FolderError(const char* doing, const QString& folder,
                                           const std::string& why) {
  return std::runtime_error(
      Local8Bit(QStringLiteral("Cannot %1 %2: %3")
                    .arg(QLatin1String(doing), HomeAsTilde(folder), QString::fromLocal8Bit(why))));
}

namespace {

// The files a save of the game named script replaces.
std::vector<std::string> SaveNames(const std::string& script) {
  return {kEmulatorConfigName, kMapperFileName, script};
}

// The game a folder's save is of, as a question names it: its launch script; without one, the
// program its dosbox.conf starts.
QString GameOf(const LoadedGameConfig& there) {
  if (!there.script.empty()) return QString::fromLocal8Bit(there.script);
  return there.settings.GameExe.empty() ? QStringLiteral("another game")
                                        : QString::fromLocal8Bit(there.settings.GameExe);
}

}  // namespace

void MainWindow::SeeSave(const std::string& script) { seen_.Take({}, SaveNames(script)); }

void MainWindow::SaveHere(const GameSettings& settings) {
  // What the save wrote, or began to write before it failed, is the window's own.
  struct Seen {
    MainWindow& window;
    const std::string& script;
    ~Seen() { window.SeeSave(script); }
  } seen{*this, settings.GameName};
  save_.Save(settings);
  MarkUnchanged();
  if (!settings.DosBoxDir.empty()) {
    Remember(Kept::LastDosBoxDir, QString::fromLocal8Bit(settings.DosBoxDir));
  }
}

bool MainWindow::MayReplaceUnseen(const GameSettings& settings) {
  if (!seen_.Unseen({}, SaveNames(settings.GameName))) return true;
  LoadedGameConfig there;
  try {
    there = LoadGameConfig(std::string());
  } catch (const FolderUnreadable&) {
    return true;  // the save says why it cannot write there
  }
  if (!there.found) return true;
  const QString folder =
      saveFolder_.Named() ? saveFolder_.TildePath() : HomeAsTilde(QDir::currentPath());
  const QString text =
      QStringLiteral("%1 holds the save of %2, which this window did not open. Replace it?")
          .arg(folder, GameOf(there));
  return AskBox(text, {},
                {{QMessageBox::Cancel, {}}, {QMessageBox::Yes, QStringLiteral("Replace")}}) ==
         QMessageBox::Yes;
}

void MainWindow::SaveGameConfig() {
  // From the menu the current directory is the home folder, where files of different games
  // would replace each other.
  if (saveFolder_.AsksFirst()) return SaveGameConfigIn();
  const GameSettings settings = SettingsToSave();
  // A folder opened to look at (a write-protected card, another user's save) may be saved
  // elsewhere; any other failure is the save's own to report.
  if (const int error = CheckFolder(QStringLiteral("."), FolderUse::Save);
      error == EACCES || error == EPERM || error == EROFS) {
    const QString text =
        QStringLiteral("Cannot save in %1: %2.")
            .arg(HomeAsTilde(QDir::currentPath()), QString::fromLocal8Bit(std::strerror(error)));
    if (AskBox(text, QStringLiteral("Save Game Config In\u2026 saves it in another folder."),
               {{QMessageBox::Save, QStringLiteral("Save In\u2026")}, {QMessageBox::Cancel, {}}}) ==
        QMessageBox::Save) {
      SaveGameConfigIn();
    }
    return;
  }
  if (!MayReplaceUnseen(settings)) {
    replaceDeclined_ = true;
    return;
  }
  SaveHere(settings);
}

bool MainWindow::SaveBeforeCopy() {
  // An unchanged window's settings are not the folder's save it was asked to replace.
  replaceDeclined_ = false;
  SaveGameConfig();
  return !replaceDeclined_ && !saveFolder_.AsksFirst() && !isWindowModified();
}

void MainWindow::SaveGameConfigIn() {
  // Settings that would be refused are refused before the user picks a folder for them.
  const GameSettings settings = SettingsToSave();
  const QString folder = ChooseFolder(this, QStringLiteral("Save Game Config In"),
                                      Kept::SaveInFolder, saveFolder_.ChooserStart());
  if (folder.isEmpty() || !MaySaveOver(folder)) return;
  // Another folder's save was asked about (or is this game's own); the save folder's is not.
  const bool here =
      QFileInfo(folder).canonicalFilePath() == QFileInfo(QDir::currentPath()).canonicalFilePath();
  if (const int error = saveFolder_.Enter(folder, FolderUse::Save)) {
    throw FolderError("save in", folder, std::strerror(error));
  }
  ShowTitle();
  if (here && !MayReplaceUnseen(settings)) {
    replaceDeclined_ = true;
    return;
  }
  SaveHere(settings);
}

bool MainWindow::MaySaveOver(const QString& folder) const {
  const QString chosen = QFileInfo(folder).canonicalFilePath();
  if (chosen.isEmpty() || chosen == QFileInfo(QDir::currentPath()).canonicalFilePath()) {
    return true;  // a save here asks its own question
  }
  LoadedGameConfig there;
  try {
    there = LoadGameConfig(QFile::encodeName(chosen).toStdString());
  } catch (const FolderUnreadable&) {
    return true;  // entering it says why not
  }
  if (!there.found) return true;
  const GameSettings ours = GatherSettings();
  // A game is known by its launch script; without one, by what its dosbox.conf starts.
  if (!there.script.empty()) {
    if (there.script == ours.GameName) return true;
  } else {
    const GameSettings& read = there.settings;
    if (read.GameExe == ours.GameExe && read.DosBoxDir == ours.DosBoxDir &&
        read.GameDir == ours.GameDir) {
      return true;
    }
  }
  const QString theirs = GameOf(there);
  const QString text =
      QStringLiteral("%1 holds the save of %2. Replace its dosbox.conf and mapper.txt with %3's?")
          .arg(HomeAsTilde(chosen), theirs, GameCalled());
  return AskBox(text, {},
                {{QMessageBox::Cancel, {}}, {QMessageBox::Yes, QStringLiteral("Replace")}}) ==
         QMessageBox::Yes;
}

void MainWindow::OpenGameConfig() {
  const QString folder = ChooseFolder(this, QStringLiteral("Open Game Config"), Kept::OpenFolder,
                                      saveFolder_.ChooserStart());
  if (folder.isEmpty()) return;
  if (ChangesSettled(QStringLiteral("opening %1").arg(HomeAsTilde(folder)))) OpenFolder(folder);
}

void MainWindow::OpenEarlierSave(const QString& folder, const QString& script) {
  if (ChangesSettled(QStringLiteral("opening %1").arg(HomeAsTilde(folder)))) {
    OpenFolder(folder, script);
  }
}

QString MainWindow::GameCalled() const {
  QString name = gameNameEdit_->text();
  if (name.endsWith(QStringLiteral(".gpe"))) name.chop(4);
  if (!name.isEmpty()) return name;
  if (saveFolder_.Named()) return QDir(QDir::currentPath()).dirName();
  return QStringLiteral("this game");
}

bool MainWindow::ChangesSettled(const QString& doing) {
  if (!isWindowModified()) return true;
  switch (
      AskBox(QStringLiteral("Save the changes to %1 before %2?").arg(GameCalled(), doing), {},
             {{QMessageBox::Save, {}}, {QMessageBox::Discard, {}}, {QMessageBox::Cancel, {}}})) {
    case QMessageBox::Save:
      // As Ctrl+S saves; a save that failed or was not made keeps the changes and the window.
      RunHandler([this] { SaveGameConfig(); });
      return !isWindowModified();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (ChangesSettled(QStringLiteral("closing"))) {
    event->accept();
  } else {
    event->ignore();
  }
}

QString MainWindow::ShowProposal(const LoadedGameConfig& opened, const QString& archive) {
  programs_.setStringList({});
  if (opened.found || opened.files.empty()) return {};
  const FolderProposal proposal =
      ProposeFromFiles(QFile::encodeName(QDir(QDir::currentPath()).dirName()).toStdString(),
                       opened.files, QFile::encodeName(archive).toStdString());
  // A folder of no DOS program is no game's: it starts fresh, as before.
  if (proposal.programCount == 0) return {};
  GameSettings settings = opened.settings;
  settings.GameName = proposal.gameName;
  const QString dosBoxDir = Remembered(Kept::LastDosBoxDir);
  settings.DosBoxDir = dosBoxDir.isEmpty() ? "dosbox" : Local8Bit(dosBoxDir);
  settings.GameDir = proposal.gameDir;
  settings.GameExe = proposal.gameExe;
  // Not saved: the window shows them as changes, to be checked first.
  ShowSettings(settings);
  QStringList programs;
  for (const std::string& program : proposal.programs) {
    programs << QString::fromLocal8Bit(program);
  }
  programs_.setStringList(programs);
  return QString::fromLocal8Bit(proposal.note);
}

void MainWindow::OpenFolder(const QString& folder, const QString& script, const QString& archive) {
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
  SeeSave(opened.script);
  save_.Listed(std::move(opened.temporaries));
  ShowSettings(opened.settings);
  MarkUnchanged();
  ShowTitle();
  if (const QString proposed = ShowProposal(opened, archive); !proposed.isEmpty()) {
    ShowNotesBox(proposed, {});
  } else if (!opened.found) {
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
  setWindowTitle(QStringLiteral("Orvandel - ") + folder + QStringLiteral("[*]"));
}

}  // namespace orvandel::ui
