// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardGamesWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "library/CardRemoval.h"
#include "library/CopyFromCard.h"
#include "ui/ErrorBox.h"
#include "ui/FolderChooser.h"
#include "ui/OffThread.h"
#include "ui/Remembered.h"
#include "ui/TopLevelHandler.h"
#include "ui/card/CardChooser.h"
#include "ui/card/CardCopyAction.h"
#include "ui/card/CardReplaceDialog.h"
#include "ui/card/CardVolumes.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

namespace {

// Reads the games on a card in a worker thread and lets the user open, copy, remove or eject from
// the list. CheckAgain starts the worker, which posts each game to Add and its end to ReadingDone,
// both run by the window's own thread. Every row carries an index into games_, and Selected
// follows it back from the current row for the buttons. Of the window's fields the worker touches
// just the atomics stop_ and filesSeen_. StopReading has to end the worker before the window goes
// or a new reading starts.
QString Text(const std::string& text) { return QString::fromStdString(text); }
// Names from the card are file-system bytes, not text for display, so they are decoded with the
// counterpart of the encodeName used for paths going the other way.
QString Local(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// Add appends its cells in this order, so the two must change together. kColumns comes last and so
// equals the number of columns, 6.
enum Column { kFolder, kScript, kFiles, kSize, kChanged, kState, kColumns };
// Holds the raw value behind a cell's text, so that 9 sorts before 10, which as text would come
// first.
constexpr int kSortRole = Qt::UserRole + 1;
// Set on the folder cell alone: the game's index in games_.
constexpr int kGameRole = Qt::UserRole + 2;

// How long the card is read before the window says so.
constexpr int kStatusDelayMs = 400;

}  // namespace

CardGamesAction::CardGamesAction(MainWindow& window) : QObject(&window), window_(window) {
  auto* action = new QAction(QStringLiteral("&Games on Card\u2026"), &window);
  action->setObjectName(QStringLiteral("CardGamesAction"));
  action->setShortcut(Qt::CTRL | Qt::Key_L);
  connect(action, &QAction::triggered, this, [this] { RunHandler([this] { ShowCardGames(); }); });
  window.AddGameAction(action);
}

// The chosen card is remembered at once, since no plan has to succeed first. The window is shown
// without blocking and deletes itself when closed, so several can be open at a time.
void CardGamesAction::ShowCardGames() {
  CardChooser chooser(Remembered(Kept::LastCard), &window_);
  if (chooser.exec() != QDialog::Accepted || chooser.Root().isEmpty()) return;
  Remember(Kept::LastCard, chooser.Root());
  auto* games = new CardGamesWindow(chooser.Root(), window_);
  games->setAttribute(Qt::WA_DeleteOnClose);
  games->show();
}

CardGamesWindow::CardGamesWindow(const QString& root, MainWindow& window)
    : QDialog(&window), root_(root), window_(window) {
  setObjectName(QStringLiteral("CardGames"));
  setWindowTitle(QStringLiteral("Games on %1").arg(QDir::toNativeSeparators(root)));
  model_ = new QStandardItemModel(0, kColumns, this);
  model_->setHorizontalHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Launch Script"),
                                     QStringLiteral("Files"), QStringLiteral("Size"),
                                     QStringLiteral("Changed"), QStringLiteral("State")});
  // Without this the model would sort by the displayed text.
  model_->setSortRole(kSortRole);
  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("CardGameList"));
  view_->setModel(model_);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);
  view_->setSortingEnabled(true);
  view_->sortByColumn(kFolder, Qt::AscendingOrder);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->header()->setStretchLastSection(true);
  view_->setAccessibleName(QStringLiteral("Games on the card"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("CardGamesStatus"));

  const auto button = [this](const char* name, const QString& text,
                             void (CardGamesWindow::*run)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed in the list would otherwise
    // click one of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, run] { RunHandler([this, run] { (this->*run)(); }); });
    return b;
  };
  open_ = button("OpenCardGame", QStringLiteral("&Open"), &CardGamesWindow::Open);
  copy_ = button("CopyFromCard", QStringLiteral("&Copy to This Computer\u2026"),
                 &CardGamesWindow::CopyToThisComputer);
  remove_ =
      button("RemoveFromCard", QStringLiteral("&Remove from Card\u2026"), &CardGamesWindow::Remove);
  leftovers_ = button("RemoveLeftovers", QStringLiteral("Remove &Temporary Files"),
                      &CardGamesWindow::RemoveLeftovers);
  again_ = button("CheckCardAgain", QStringLiteral("Check &Again"), &CardGamesWindow::CheckAgain);
  eject_ = button("EjectCardGames", QStringLiteral("&Eject"), &CardGamesWindow::Eject);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  // What acts on the selected game stands on the left, what concerns the whole card or the window
  // on the right.
  for (QPushButton* b : {open_, copy_, remove_, leftovers_}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {again_, eject_, close}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  layout->addWidget(status_);
  layout->addLayout(buttons);
  resize(760, 360);
  // The selection model comes into being with setModel, so this connection has to follow it.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CardGamesWindow::Follow);
  connect(view_, &QTreeView::doubleClicked, this, [this] { RunHandler([this] { Open(); }); });
  // Comes last because it uses the buttons, the status label and the model made above.
  CheckAgain();
}

// The worker captures this, and destroying a QThread that still runs is fatal in Qt, so the thread
// is ended before the members go.
CardGamesWindow::~CardGamesWindow() { StopReading(); }

// Blocks until the worker has noticed stop_ and returned. stop_ stays true afterwards; CheckAgain
// clears it for the next reading.
void CardGamesWindow::StopReading() {
  if (!reading_) return;
  stop_ = true;
  reading_->wait();
  reading_.reset();
}

void CardGamesWindow::CheckAgain() {
  StopReading();
  // Cleared after the old worker has ended; any earlier and that worker could miss the request to
  // stop and read on.
  stop_ = false;
  filesSeen_ = 0;
  // The games and the rows are emptied together, because the rows hold indexes into games_.
  games_.clear();
  model_->removeRows(0, model_->rowCount());
  again_->setEnabled(false);
  eject_->setEnabled(false);
  Follow();
  status_->clear();
  // Encoded here and captured by value, so the worker does not read root_.
  const std::string root = QFile::encodeName(root_).toStdString();
  reading_.reset(QThread::create([this, root] {
    library::FindOptions options;
    options.found = [this](const library::CardGame& game) {
      // games_ and the widgets belong to the window's thread, so the game is copied into a queued
      // call. With the window as context, calls still waiting are dropped if it is destroyed.
      QMetaObject::invokeMethod(
          this, [this, game] { Add(game); }, Qt::QueuedConnection);
    };
    options.progress = [this](std::size_t files) { filesSeen_ = files; };
    options.cancelled = [this] { return stop_.load(); };
    QString failure;
    try {
      library::FindCardGames(root, options);
    } catch (const library::CardUnreadable& unreadable) {
      failure = Text(unreadable.what());
    }
    // Posted after the last game from the same thread, so this reading's rows are all in when
    // ReadingDone runs.
    QMetaObject::invokeMethod(
        this, [this, failure] { ReadingDone(failure); }, Qt::QueuedConnection);
  }));
  // A child of the thread object, so the timer is deleted with it and cannot overwrite the final
  // status. A card read in under 400 ms ends before its first tick and shows no count of files.
  auto* shown = new QTimer(reading_.get());
  shown->setInterval(kStatusDelayMs);
  connect(shown, &QTimer::timeout, this, [this] {
    status_->setText(
        QStringLiteral("Reading the card: %1 files so far\u2026").arg(filesSeen_.load()));
  });
  shown->start();
  reading_->start();
}

void CardGamesWindow::Add(const library::CardGame& game) {
  // Taken before the push, so it is the position the new game gets.
  const int index = static_cast<int>(games_.size());
  games_.push_back(game);
  const QLocale locale;
  QList<QStandardItem*> row;
  const auto item = [&row](const QString& text, const QVariant& key) {
    auto* cell = new QStandardItem(text);
    cell->setData(key, kSortRole);
    row.append(cell);
    return cell;
  };
  // An empty folder means the game lies in the card's root, shown as a dot.
  const QString folder = game.folder.empty() ? QStringLiteral(".") : Local(game.folder);
  item(folder, folder)->setData(index, kGameRole);
  item(Local(game.script), Local(game.script));
  item(locale.toString(static_cast<qulonglong>(game.files)), static_cast<qulonglong>(game.files))
      ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item(Text(card::ByteText(game.bytes)), static_cast<qulonglong>(game.bytes))
      ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The time is in nanoseconds and Qt wants milliseconds: 1,500,000,000 becomes 1500. The sort key
  // below keeps the full value.
  const QDateTime changed = QDateTime::fromMSecsSinceEpoch(game.modified / 1000000);
  item(locale.toString(changed, QLocale::ShortFormat), static_cast<qlonglong>(game.modified));
  const QString state = Text(game.State());
  QStandardItem* stateItem = item(state, state);
  // A game without dosBox gets the question mark whatever its problems; of the others, those with
  // no problems get the tick and the rest the warning.
  const QStyle::StandardPixmap icon = !game.dosBox            ? QStyle::SP_MessageBoxQuestion
                                      : game.problems.empty() ? QStyle::SP_DialogApplyButton
                                                              : QStyle::SP_MessageBoxWarning;
  stateItem->setIcon(style()->standardIcon(icon));
  stateItem->setToolTip(state);
  model_->appendRow(row);
  // appendRow puts the row at the end, so the list is sorted again by the column and order the
  // header shows, including one the user picked during the reading.
  model_->sort(view_->header()->sortIndicatorSection(), view_->header()->sortIndicatorOrder());
}

void CardGamesWindow::ReadingDone(const QString& failure) {
  if (reading_) {
    // The worker posted this call as its last act, so the wait is short. Resetting reading_ is
    // what lets Follow enable the two removing buttons.
    reading_->wait();
    reading_.reset();
  }
  again_->setEnabled(true);
  eject_->setEnabled(CanEject(root_));
  if (!failure.isEmpty()) {
    // Games found before the failure stay listed, with the reason shown in place of their number.
    status_->setText(failure);
    return;
  }
  // Stops before the State column, which as the last section stretches to fill the view.
  for (int column = kFolder; column < kState; ++column) view_->resizeColumnToContents(column);
  const auto n = static_cast<qsizetype>(games_.size());
  status_->setText(n == 1 ? QStringLiteral("1 game on the card.")
                          : QStringLiteral("%1 games on the card.").arg(n));
  // The first row is chosen only when the user has not already picked one while rows came in.
  if (!view_->currentIndex().isValid() && n > 0) {
    view_->setCurrentIndex(model_->index(0, 0));
  }
  // Called directly, since the selection may be unchanged while the end of the reading alone
  // alters what is allowed.
  Follow();
}

// Goes through the stored index because sorting moves rows: row 0 may hold index 3 and so mean
// games_[3]. The pointer leads into the vector and is void once games_ grows or is cleared. Null
// means no current row.
const library::CardGame* CardGamesWindow::Selected() const {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return nullptr;
  const QVariant index = model_->index(current.row(), kFolder).data(kGameRole);
  if (!index.isValid()) return nullptr;
  return &games_.at(static_cast<std::size_t>(index.toInt()));
}

// Opening and copying just read the card and are allowed during a reading; the two that delete
// from it wait until the worker is gone.
void CardGamesWindow::Follow() {
  const library::CardGame* game = Selected();
  open_->setEnabled(game && game->dosBox);
  copy_->setEnabled(game && game->dosBox);
  remove_->setEnabled(game != nullptr && !reading_);
  leftovers_->setEnabled(game && !game->leftovers.empty() && !reading_);
}

void CardGamesWindow::RemoveLeftovers() {
  const library::CardGame* game = Selected();
  if (!game || game->leftovers.empty()) return;
  // Only names of the exact shape, and none a live copy or save holds.
  library::RemoveLeftovers(QFile::encodeName(root_).toStdString(), *game);
  // Clears games_, so game must not be used after this call.
  CheckAgain();
}

void CardGamesWindow::Open() {
  const library::CardGame* game = Selected();
  // A double click arrives here without passing the button, so its enabled state is checked again.
  if (!game || !game->dosBox) return;
  window_.OpenEarlierSave(QDir(root_).filePath(Local(game->folder)), Local(game->script));
}

void CardGamesWindow::CopyToThisComputer() {
  const library::CardGame* game = Selected();
  if (!game || !game->dosBox) return;
  // The game goes into the folder chosen, by default ~/gp2x/<its folder's name>.
  const QString chosen =
      ChooseFolder(this, QStringLiteral("Copy to This Computer"), Kept::CopyFromCardFolder);
  if (chosen.isEmpty()) return;
  const std::string folder = game->folder;
  const std::string script = game->script;
  // Keeps the last part of the path: "games/doom" gives "doom". With no slash rfind gives npos,
  // and adding 1 wraps to 0, so "doom" stays whole.
  const QString name = Local(folder.substr(folder.rfind('/') + 1));
  const QString dest = QDir(chosen).filePath(name);
  card::CardPlan plan;
  try {
    plan = library::PlanCopyFromCard(QFile::encodeName(root_).toStdString(), folder,
                                     QFile::encodeName(dest).toStdString());
  } catch (const card::CardRefused& refused) {
    const QString text = Text(refused.what());
    ShowErrorBox(text.section(QLatin1Char('\n'), 0, 0), text.section(QLatin1Char('\n'), 1));
    return;
  }
  if (!plan.ChangedNames().empty()) {
    CardReplaceDialog choice(plan.files, this, CopyDirection::ToThisComputer);
    if (choice.exec() != QDialog::Accepted) return;
    choice.Apply(plan.files);
  }
  try {
    const card::CopyResult result = RunCardCopy(plan, false, this);
    ShowDoneBox(QStringLiteral("CopiedFromCard"), Text(library::CopiedBackMessage(plan, result)),
                {});
    // A cancelled copy also returns a result and gets its message, but only a copy that ran to its
    // end is opened, from the new folder rather than the card.
    if (!result.cancelled) window_.OpenEarlierSave(dest, Local(script));
  } catch (const card::CardRefused& refused) {
    ShowErrorBox(Text(refused.what()));
  } catch (const card::CardCopyFailed& failed) {
    ShowErrorBox(Text(failed.what()), Text(failed.CopiedSentence()));
  }
}

void CardGamesWindow::Remove() {
  const library::CardGame* game = Selected();
  if (!game) return;
  // Copied out because the thread below needs the name, while game points into games_.
  const std::string folder = game->folder;
  if (AskBox(Text(library::RemovalQuestion(*game)), {},
             {{QMessageBox::Cancel, {}}, {QMessageBox::Yes, QStringLiteral("Remove")}}) !=
      QMessageBox::Yes) {
    return;
  }
  // On a thread of its own: the refusals need the whole card read first.
  std::optional<library::Removed> removed;
  QString failure;
  const std::string root = QFile::encodeName(root_).toStdString();
  // Keeps the user from starting another action in this window while files are being removed.
  setEnabled(false);
  status_->setText(QStringLiteral("Removing %1…").arg(Local(folder)));
  RunOffThread([&] {
    try {
      removed = library::RemoveCardGame(root, folder);
    } catch (const library::RemovalRefused& refused) {
      failure = Text(refused.what());
    } catch (const library::RemovalFailed& failed) {
      failure = Text(failed.what());
    }
  });
  setEnabled(true);
  if (removed) {
    ShowDoneBox(QStringLiteral("RemovedFromCard"), Text(library::RemovedMessage(*removed)), {});
  } else {
    ShowErrorBox(failure);
  }
  // Read again after a failure too, so that the list shows what the card holds now.
  CheckAgain();
}

void CardGamesWindow::Eject() {
  // The worker must be done with the card first, as files or folders it holds open would keep the
  // file system busy.
  StopReading();
  if (const QString why = EjectCard(root_); !why.isEmpty()) {
    ShowErrorBox(QStringLiteral("The card could not be ejected."), why);
    return;
  }
  // Reached only when the card is ejected; after a failure the window stays, with its list.
  close();
}

}  // namespace orvandel::ui
