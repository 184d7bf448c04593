// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FolderChooser.h"

#include <QFileDialog>

namespace orvandel::ui {

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  // Files shown too: they tell a save folder from its neighbours.
  return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::Options());
}

}  // namespace orvandel::ui
