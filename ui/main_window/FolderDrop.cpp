// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/FolderDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace orvandel::ui {

namespace {

// The one local file or folder a drag carries.
std::optional<QFileInfo> DroppedPath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  QFileInfo path(urls.first().toLocalFile());
  if (!path.exists()) return std::nullopt;
  return path;
}

// Opening only reads: the source must never take the drop for a move and delete its file.
bool AcceptAsCopy(QDropEvent* event) {
  // Copy is preferred and link is the fallback. A source that offers only a move gets false.
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      event->accept();
      return true;
    }
  }
  return false;
}

}  // namespace

// The window is the parent and so deletes this object, which keeps the reference to it valid.
FolderDrop::FolderDrop(QWidget& window, Open open)
    : QObject(&window), window_(window), open_(std::move(open)) {
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

// Controls that accept drops would handle a drag themselves, so the filter has to see it first.
// Only controls that exist and accept drops at the time of the call are covered.
void FolderDrop::Watch(QWidget& part) {
  for (QWidget* control : part.findChildren<QWidget*>()) {
    if (control->acceptDrops()) control->installEventFilter(this);
  }
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QObject::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const std::optional<QFileInfo> path = DroppedPath(drop->mimeData());
  // Other drags, such as plain text, go on to the watched widget as usual.
  if (!path) return QObject::eventFilter(watched, event);
  if (!AcceptAsCopy(drop)) {
    drop->ignore();
    // True even though the drop is refused: otherwise the control would go on to handle the event
    // itself.
    return true;
  }
  if (type == QEvent::Drop) {
    // A folder /games/a is passed on with an empty file name, a file /games/a/b.exe as /games/a
    // and b.exe.
    if (path->isDir()) {
      open_(path->absoluteFilePath(), QString());
    } else {
      open_(path->absolutePath(), path->fileName());
    }
  }
  return true;
}

}  // namespace orvandel::ui
