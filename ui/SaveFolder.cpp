// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SaveFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/HomeAsTilde.h"
#include "ui/LocalText.h"

namespace orvandel::ui {

int CheckFolder(const QString& folder, FolderUse use) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  const int wanted = use == FolderUse::Save ? W_OK | X_OK : X_OK;
  return ::access(path.constData(), wanted) == 0 ? 0 : errno;
}

int SaveFolder::Enter(const QString& folder, FolderUse use) {
  const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
  // Checked first: a save must not fail only after the folder was made the save folder.
  if (const int error = CheckFolder(folder, use)) return error;
  if (::chdir(QFile::encodeName(folder).constData()) != 0) return errno;
  // The path as named, unless a link followed by ".." led elsewhere than it reads.
  const QString current = QDir::currentPath();
  path_ = QFileInfo(absolute).canonicalFilePath() == current ? absolute : current;
  return 0;
}

int SaveFolder::Leave(int former) {
  if (::fchdir(former) != 0) return errno;
  path_.clear();
  return 0;
}

QString SaveFolder::TildePath() const { return HomeAsTilde(path_); }

QString SaveFolder::ChooserStart() const {
  if (Named()) return path_;
  // From the menu the current directory is the home folder, no game's folder.
  return menuStart_ ? QString() : QDir::currentPath();
}

QString HomeAsTilde(const QString& path) {
  return QString::fromLocal8Bit(platform::HomeAsTilde(Local8Bit(path)));
}

}  // namespace orvandel::ui
