// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace orvandel::ui {

// Takes a folder, or one file in it, dropped anywhere on a window: the folder is opened with
// the file's name, where a file was dropped. Text fields would take a dropped file's path as
// text, so the drop is taken before them.
class FolderDrop : public QObject {
 public:
  using Open = std::function<void(const QString& folder, const QString& file)>;
  FolderDrop(QWidget& window, Open open);

  // Takes the drops of every control in part that takes drops of its own: the window's
  // controls once built, and each part built later.
  void Watch(QWidget& part);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  Open open_;
};

}  // namespace orvandel::ui
