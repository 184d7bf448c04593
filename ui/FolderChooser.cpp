// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FolderChooser.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace orvandel::ui {

namespace {

QString StartFolder(Kept purpose, const QString& fallback) {
  for (const QString& folder :
       {Remembered(purpose), fallback, QDir::home().filePath(QStringLiteral("gp2x"))}) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return QDir::homePath();
}

// Qt's own dialog gives its size, type and date columns a fixed width that cuts "582 bytes" to
// "582...tes": each is fitted to what it shows once a folder's entries are in. The views exist
// only once the dialog is shown, and not at all where the desktop's own dialog is used.
class WideColumns : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || fitted_) return QObject::eventFilter(watched, event);
    auto* view = watched->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = watched->findChild<QFileSystemModel*>();
    if (view && model) {
      fitted_ = true;
      connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column) {
          view->resizeColumnToContents(column);
        }
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool fitted_ = false;
};

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& title, Kept purpose, const QString& fallback) {
  QFileDialog dialog(parent, title, StartFolder(purpose, fallback));
  // Files shown too: they tell a save folder from its neighbours.
  dialog.setFileMode(QFileDialog::Directory);
  WideColumns wide;
  dialog.installEventFilter(&wide);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = QDir::cleanPath(dialog.selectedFiles().constFirst());
  Remember(purpose, chosen);
  return chosen;
}

}  // namespace orvandel::ui
