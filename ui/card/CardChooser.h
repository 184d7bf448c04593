// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace orvandel::ui {

// "Copy to Card": which card (object name "CardChooser"). Lists the removable volumes
// ("CardList"), the last card root used first, and "Other Folder…" ("OtherCardFolder") for a
// root chosen by hand.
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

}  // namespace orvandel::ui
