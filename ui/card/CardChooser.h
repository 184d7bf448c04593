// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

namespace orvandel::ui {

// "Copy to Card": which card (object name "CardChooser"). Lists the removable volumes
// ("CardList"), the last card root used first where it is still there, each with its file
// system, size and free space, and "Other Folder…" ("OtherCardFolder") for a root chosen by
// hand, starting at the last card, else where this system mounts removable media.
class CardChooser : public QDialog {
  Q_OBJECT

 public:
  CardChooser(const QString& lastRoot, QWidget* parent);
  // The card root chosen; empty when the dialog was cancelled.
  QString Root() const { return root_; }

 private:
  void AddRoot(const QString& root, const QString& text);

  QListWidget* list_;
  QString root_;
};

// Where "Other Folder…" starts: the last card where it is a folder, else the first of media
// that is one, else the home folder.
QString CardChooserStart(const QString& lastRoot, const QStringList& media);

}  // namespace orvandel::ui
