// SPDX-License-Identifier: GPL-3.0-or-later
// Trying the game on this computer (F5).
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "ui/DisplayCheck.h"
#include "ui/FolderChooser.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

std::string MainWindow::SaveFolderPath() {
  std::error_code gone;
  const std::filesystem::path path = std::filesystem::current_path(gone);
  // A save folder removed meanwhile is still the one to try: the try's checks say it is gone.
  return gone ? "." : path.string();
}

bool MainWindow::TryFolderChosen() {
  // A game's folder, as Open Game Config chooses one.
  const QString folder = ChooseFolder(this, QStringLiteral("Try on This Computer"),
                                      Kept::OpenFolder, saveFolder_.ChooserStart());
  if (folder.isEmpty()) return false;
  // The try only reads the folder: one this user may not write is tried as it stands.
  if (const int error = saveFolder_.Enter(folder, FolderUse::Open)) {
    throw FolderError("try in", folder, std::strerror(error));
  }
  ShowTitle();
  return true;
}

void MainWindow::TryOnThisComputer() {
  if (const std::string missing = MissingDosBoxDisplay(); !missing.empty()) {
    throw std::runtime_error(missing);
  }
  // From the menu the current directory is the home folder, which is no game's folder.
  if (saveFolder_.AsksFirst() && !TryFolderChosen()) return;
  NamingRefusedField([this] { try_.Start(GatherSettings(), SaveFolderPath()); });
}

}  // namespace orvandel::ui
