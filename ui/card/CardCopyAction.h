// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QProgressDialog;
class QWidget;

namespace orvandel::card {
struct CardPlan;
struct CardProgress;
struct CopyResult;
}  // namespace orvandel::card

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

// Runs the plan's copy on a thread of its own behind the progress dialog, as Copy to Card
// does; gives the result or raises what the copy raised.
card::CopyResult RunCardCopy(const card::CardPlan& plan, bool replace, QWidget* parent);

// The progress dialog of a copy, and what it shows of the copy's progress.
void SetUpCardProgress(QProgressDialog& dialog);
void ShowCardProgress(QProgressDialog& dialog, const card::CardProgress& progress);

}  // namespace orvandel::ui
