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

  // Takes the drops of the window and of every control below it that takes drops of its own;
  // again once more controls are built.
  void Watch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  Open open_;
};

}  // namespace orvandel::ui
