// SPDX-License-Identifier: GPL-3.0-or-later
// Trying the game on this computer (F5).
#include <QAction>
#include <filesystem>

#include "ui/HandlerGuard.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

void MainWindow::AddTryAction() {
  auto* action = new QAction(QStringLiteral("Try on This Computer"), this);
  action->setObjectName(QStringLiteral("TryAction"));
  action->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(action);
  connect(action, &QAction::triggered, this,
          [this] { RunHandler([this] { TryOnThisComputer(); }); });
}

std::string MainWindow::SaveFolderPath() {
  std::error_code gone;
  const std::filesystem::path path = std::filesystem::current_path(gone);
  // A save folder removed meanwhile is still the one to try: the try's checks say it is gone.
  return gone ? "." : path.string();
}

void MainWindow::TryOnThisComputer() {
  NamingRefusedField([this] { try_.Start(GatherSettings(), SaveFolderPath()); });
}

}  // namespace orvandel::ui
