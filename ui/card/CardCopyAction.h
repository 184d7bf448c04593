// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QProgressDialog;

namespace orvandel::card {
struct CardProgress;
}

namespace orvandel::ui {

class MainWindow;

// "Copy to Card…" (Ctrl+Shift+C) in the main window's Game menu: saves as Ctrl+S does, asks
// which card, asks the plan's questions, copies in a thread of its own while a progress dialog
// ("CardProgress") shows, and ends with a message ("CardCopied") that offers to eject the card
// where udisks2 manages it.
class CardCopyAction : public QObject {
  Q_OBJECT

 public:
  explicit CardCopyAction(MainWindow& window);

  void CopyToCard();

 private:
  MainWindow& window_;
};

// The progress dialog of a copy, and what it shows of the copy's progress.
void SetUpCardProgress(QProgressDialog& dialog);
void ShowCardProgress(QProgressDialog& dialog, const card::CardProgress& progress);

}  // namespace orvandel::ui
