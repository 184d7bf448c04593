// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "library/CardGames.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QThread;
class QTreeView;

namespace orvandel::ui {

class MainWindow;

// "Games on Card…" (Ctrl+L) in the Game menu: asks which card, as Copy to Card does, then
// shows its games in a window of their own.
class CardGamesAction : public QObject {
  Q_OBJECT

 public:
  explicit CardGamesAction(MainWindow& window);
  void ShowCardGames();

 private:
  MainWindow& window_;
};

// The games on one card ("CardGames"): a sortable list ("CardGameList") filled as the card is
// read on a thread of its own, and what can be done with the one selected: Open
// ("OpenCardGame"), Copy to This Computer ("CopyFromCard"), Remove from Card
// ("RemoveFromCard"), Remove Temporary Files ("RemoveLeftovers") where a cut-short copy or save
// left some, then Check Again ("CheckCardAgain") and Eject ("EjectCardGames").
class CardGamesWindow : public QDialog {
  Q_OBJECT

 public:
  CardGamesWindow(const QString& root, MainWindow& window);
  ~CardGamesWindow() override;

  // Reads the card again, the list emptied first.
  void CheckAgain();

 private:
  void Add(const library::CardGame& game);
  void ReadingDone(const QString& failure);
  const library::CardGame* Selected() const;
  void Follow();
  void Open();
  void CopyToThisComputer();
  void Remove();
  void RemoveLeftovers();
  void Eject();
  void StopReading();

  QString root_;
  MainWindow& window_;
  QStandardItemModel* model_;
  QTreeView* view_;
  QLabel* status_;
  QPushButton *open_, *copy_, *remove_, *leftovers_, *again_, *eject_;
  std::vector<library::CardGame> games_;
  std::unique_ptr<QThread> reading_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> filesSeen_{0};
};

}  // namespace orvandel::ui
