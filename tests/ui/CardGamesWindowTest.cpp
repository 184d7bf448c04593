// SPDX-License-Identifier: GPL-3.0-or-later
// Games on Card from the main window: the card chooser, the list as the card is read, Open,
// Copy to This Computer and Remove from Card with its question.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "WindowDriver.h"
#include "card/CardGamesFixture.h"
#include "card/FatCard.h"
#include "support/EnvironmentGuard.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "ui/main_window/MainWindow.h"

using namespace orvandel::test;
namespace fs = std::filesystem;

namespace {

// Answers each modal window as it comes: the card chooser by Other Folder, a folder chooser
// with the next of folders, the list of other versions by Copy (Cancel where that is the next
// answer), a box with the next of answers that it has (by caption), else OK. Records each box's
// text, and the list's title, header and rows ("[x] " where ticked, cells parted by " | ").
class Answers {
 public:
  // Must exist before the click or key that opens a window: a modal window can hold up the caller
  // in an event loop of its own, and the timer answers from inside that loop. Both lists are used
  // up from the front.
  Answers(QStringList folders, QStringList answers)
      : folders_(std::move(folders)), answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(10);
  }
  const QStringList& boxes() const { return boxes_; }
  const QStringList& versions() const { return versions_; }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    // The timer may tick again before a queued click has closed the window, so one already
    // answered is passed over. Each window is therefore answered once.
    if (!modal || modal == answered_) return;
    answered_ = modal;
    const auto press = [](QAbstractButton* button) {
      // Queued, so that this slot returns before the click takes effect. A click can open the next
      // window, whose event loop would otherwise run inside this call.
      QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    };
    if (modal->objectName() == QLatin1String("CardChooser")) {
      return press(modal->findChild<QPushButton*>(QStringLiteral("OtherCardFolder")));
    }
    if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
      // fileNameEdit is the name field of Qt's own file dialog, so this works only where the
      // platform's native chooser is not used. Once the folders run out, the field is left empty.
      chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(folders_.isEmpty() ? QString() : folders_.takeFirst());
      // QFileDialog declares accept protected while QDialog has it public; through the base the
      // virtual call still reaches the file dialog's version.
      return static_cast<QDialog*>(chooser)->accept();
    }
    if (modal->objectName() == QLatin1String("CardReplace")) {
      // One list appears as its title, then its header, then one entry per row, so tests compare
      // all of it with a single QStringList.
      versions_ << modal->windowTitle();
      auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("CardReplaceList"));
      QStringList header;
      for (int column = 0; column < list->columnCount(); ++column)
        header << list->headerItem()->text(column);
      versions_ << header.join(QStringLiteral(" | "));
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column) cells << row->text(column);
        versions_ << (row->checkState(0) == Qt::Checked ? "[x] " : "[ ] ") +
                         cells.join(QStringLiteral(" | "));
      }
      // Cancel is taken from the answers only when it is next. Any other answer stays for a later
      // message box, and the list gets OK with its ticks as they were preset.
      const bool cancel = !answers_.isEmpty() && answers_.first() == QLatin1String("Cancel");
      if (cancel) answers_.removeFirst();
      return press(modal->findChild<QDialogButtonBox*>()->button(cancel ? QDialogButtonBox::Cancel
                                                                        : QDialogButtonBox::Ok));
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes_ << box->text();
      const QList<QAbstractButton*> buttons = box->buttons();
      if (!answers_.isEmpty()) {
        // An answer is used up only by a box that has such a button. With {"Remove"}, the question
        // takes Remove, and the report that follows finds no answers left and gets OK.
        const auto named = std::find_if(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
          return b->text() == answers_.first();
        });
        if (named != buttons.end()) {
          answers_.removeFirst();
          return press(*named);
        }
      }
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return press(ok);
      // A box without an OK button and without a fitting answer is cancelled, so an unforeseen
      // question does not hang the test.
      return press(box->button(QMessageBox::Cancel));
    }
  }

  QStringList folders_, answers_, boxes_, versions_;
  // Becomes null when the window is deleted, so a new window that happens to get the same address
  // is not mistaken for the old one.
  QPointer<QWidget> answered_;
  // Declared last and so destroyed first: the timer stops before the lists its slot uses are gone.
  QTimer timer_;
};

// Sets the access time as well, both to whole seconds. A failure ends the whole run, since the
// comparisons of age would mean nothing without it.
void SetModified(const fs::path& file, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) qFatal("cannot date %s", file.c_str());
}

// Checks visibility too, because a closed window may still exist as an object. Gives nullptr when
// none is shown.
QWidget* GamesWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("CardGames") && widget->isVisible()) return widget;
  }
  return nullptr;
}

// Each row as the window shows it: folder, launch script and state.
QStringList Rows(QWidget* games) {
  auto* view = Find<QTreeView>(games, "CardGameList");
  QStringList rows;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    rows << model->index(row, 0).data().toString() + "|" + model->index(row, 1).data().toString() +
                "|" + model->index(row, 5).data().toString();
  }
  return rows;
}

// Goes by the ending of the status line, such as "3 games on the card.", so it holds for any
// number of games.
bool ReadingDone(QWidget* games) {
  return Find<QLabel>(games, "CardGamesStatus")->text().endsWith(QStringLiteral("on the card."));
}

void Select(QWidget* games, const QString& folder) {
  auto* view = Find<QTreeView>(games, "CardGameList");
  // By default match ignores case and accepts a row that merely begins with the text, and it stops
  // at the first hit. A folder whose name begins other rows, such as dosbox, must therefore be
  // listed ahead of them.
  const QModelIndexList found =
      view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, folder);
  if (found.isEmpty()) qFatal("no row %s", qPrintable(folder));
  view->setCurrentIndex(found.first());
}

}  // namespace

// The test functions run one by one between init and cleanup, so each gets a new card with one
// game in each of three states: keen is complete, wolf lacks its program, and mame has a script
// that is not for DOSBox.
class CardGamesWindowTest : public QObject, protected WindowDriver {
  Q_OBJECT

  fs::path card_, home_;
  // Optional because this object lives for the whole run, while the changed variables must last
  // for one test only.
  std::optional<EnvironmentGuard> environment_;

  // Ctrl+L with the card chooser answered: the window, once the card is read.
  QWidget* ShowGames() {
    Answers answers({QString::fromStdString(card_.string())}, {});
    // Qt delivers the shortcut only to an active window, and a window closed earlier may have
    // taken that from this one.
    Window()->activateWindow();
    QTest::keyClick(Window(), Qt::Key_L, Qt::ControlModifier);
    QWidget* games = nullptr;
    // The condition also stores the window it finds, and asks for its status only once there is
    // one. It gives up after 10 seconds.
    if (!QTest::qWaitFor([&] { return (games = GamesWindow()) && ReadingDone(games); }, 10000)) {
      qFatal("no list of the card's games");
    }
    return games;
  }

 private slots:
  // The versions' times are shown in local time.
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void init() {
    OpenMainWindow();
    card_ = fs::path(Scratch().path().string() + "-card");
    home_ = fs::path(Scratch().path().string() + "-home");
    fs::create_directories(home_);
    // From here on, whatever is looked up through these variables lands in a folder that cleanup
    // deletes, and not in the home of whoever runs the tests.
    environment_.emplace(
        Variables{{"HOME", home_.string()}, {"XDG_CONFIG_HOME", (home_ / ".config").string()}});
    fs::create_directories(card_ / "dosbox");
    WriteFile(card_ / "dosbox/dosbox", "an emulator");
    PutGame(card_, "dosbox/games/keen");
    PutGame(card_, "dosbox/games/wolf", "wolf.gpe");
    // This makes wolf the incomplete game, and leaves it one file fewer than keen.
    fs::remove(card_ / "dosbox/games/wolf/KEEN4E.EXE");
    fs::create_directories(card_ / "mame");
    WriteFile(card_ / "mame/mame.gpe", "#!/bin/sh\n./mame\n");
  }
  // Qt Test calls this after a failed test as well, so a games window may still be open. Windows
  // are closed before the folders beneath them are deleted.
  void cleanup() {
    if (QWidget* games = GamesWindow()) games->close();
    CloseMainWindow();
    environment_.reset();
    fs::remove_all(card_);
    fs::remove_all(home_);
  }

  void listsEachGameWithItsStateAndOpensOneAsAnEarlierSave() {
    QWidget* games = ShowGames();
    QCOMPARE(Rows(games),
             (QStringList{"dosbox/games/keen|keen.gpe|ok",
                          "dosbox/games/wolf|wolf.gpe|KEEN4E.EXE is not in the folder",
                          "mame|mame.gpe|not checked: not a launch script for DOSBox"}));
    QCOMPARE(Find<QLabel>(games, "CardGamesStatus")->text(),
             QStringLiteral("3 games on the card."));
    // Sorted by the column clicked, here the state.
    auto* view = Find<QTreeView>(games, "CardGameList");
    view->sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(view->model()->index(0, 5).data().toString(),
             QStringLiteral("KEEN4E.EXE is not in the folder"));

    Select(games, QStringLiteral("mame"));
    // The script in mame does not start DOSBox, so there is nothing to open as an earlier save.
    QVERIFY(!Find<QPushButton>(games, "OpenCardGame")->isEnabled());
    Select(games, QStringLiteral("dosbox/games/keen"));
    Find<QPushButton>(games, "OpenCardGame")->click();
    QCOMPARE(GameNameField()->text(), QStringLiteral("keen.gpe"));
    // The path on the card is split in two: dosbox/games/keen becomes the DOSBox folder dosbox
    // and, relative to it, the game folder games/keen.
    QCOMPARE(DosBoxDirField()->text(), QStringLiteral("dosbox"));
    QCOMPARE(GameDirField()->text(), QStringLiteral("games/keen"));
    // Opening also moves the process into the game's folder. Both sides are made canonical, so
    // links in the temporary path make no difference.
    QCOMPARE(fs::canonical(fs::current_path()), fs::canonical(card_ / "dosbox/games/keen"));
  }

  // The same games on a FAT image through FUSE, removed from there too.
  void listsAndRemovesTheGamesOfAFatCard() {
    if (!OnPath("fusefat") || !OnPath("mkfs.vfat") || ::access("/dev/fuse", R_OK | W_OK) != 0) {
      // Where this variable is 1, a machine that cannot mount the image fails the test; elsewhere
      // the test is skipped.
      const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
      if (required && std::string_view(required) == "1") QFAIL("FAT images cannot be mounted");
      QSKIP("FAT images cannot be mounted: apt-get install dosfstools fusefat, and /dev/fuse");
    }
    FatCard fat(Scratch().path().string() + "-fat");
    const fs::path plain = card_;
    // The iterator gives a folder before what it holds, so each target folder exists by the time
    // its files are written.
    for (const auto& entry : fs::recursive_directory_iterator(plain)) {
      const fs::path target = fat.root() / fs::relative(entry.path(), plain);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else {
        WriteFile(target, ReadFile(entry.path()));
      }
    }
    // ShowGames answers the card chooser with card_, so it has to point to the mounted image. It
    // is set back at the end, because cleanup deletes whatever card_ names.
    card_ = fat.root();
    QWidget* games = ShowGames();
    QCOMPARE(Rows(games),
             (QStringList{"dosbox/games/keen|keen.gpe|ok",
                          "dosbox/games/wolf|wolf.gpe|KEEN4E.EXE is not in the folder",
                          "mame|mame.gpe|not checked: not a launch script for DOSBox"}));
    Select(games, QStringLiteral("mame"));
    {
      Answers answers({}, {"Remove"});
      Find<QPushButton>(games, "RemoveFromCard")->click();
      // The script is the folder's only file: 10 bytes for its first line and 7 for ./mame, line
      // ends included.
      QCOMPARE(answers.boxes(),
               (QStringList{"Remove mame from the card: 1 file, 17 bytes? This cannot be undone.",
                            "Removed mame from the card: 1 file, 17 bytes."}));
    }
    // The card is read again after a removal, so the rows count only once the status line is
    // final.
    QVERIFY(QTest::qWaitFor([&] { return ReadingDone(games); }, 10000));
    QCOMPARE(Rows(games).size(), 2);
    QVERIFY(!fs::exists(fat.root() / "mame"));
    // Closed while the image is still there, since fat is destroyed when this function returns.
    games->close();
    card_ = plain;
  }

  // This computer's other versions are listed as Copy to Card lists the card's: a newer one is
  // kept unless ticked, an older one replaced; Cancel there copies nothing.
  void copiesAGameToThisComputerAndOpensIt() {
    QWidget* games = ShowGames();
    Select(games, QStringLiteral("dosbox/games/keen"));
    const fs::path into = home_ / "games";
    fs::create_directories(into / "keen/DATA");
    WriteFile(into / "keen/KEEN4E.EXE", "MZ patched here");
    WriteFile(into / "keen/DATA/LEVEL1.DAT", "old level");
    // Exists only on this computer, so it must neither appear in the list nor be touched by the
    // copy.
    WriteFile(into / "keen/NOTES.TXT", "mine");
    constexpr std::time_t kCard = 1800000000;  // 2027-01-15 08:00:00 UTC
    SetModified(card_ / "dosbox/games/keen/KEEN4E.EXE", kCard);
    SetModified(card_ / "dosbox/games/keen/DATA/LEVEL1.DAT", kCard);
    // One hour newer than the card's file, so its row starts without a tick. The level below is
    // one day older and starts ticked.
    SetModified(into / "keen/KEEN4E.EXE", kCard + 3600);
    SetModified(into / "keen/DATA/LEVEL1.DAT", kCard - 86400);
    const QStringList versions{
        "Copy to This Computer", "Replace | The Card's | This Computer's | Newer",
        "[x] DATA/LEVEL1.DAT | 3.0 kB, 2027-01-15 08:00:00 | 9 bytes, 2027-01-14 08:00:00 | the "
        "card's",
        "[ ] KEEN4E.EXE | 7 bytes, 2027-01-15 08:00:00 | 15 bytes, 2027-01-15 09:00:00 | this "
        "computer's"};
    const auto before = Snapshot(into);
    {
      Answers answers({QString::fromStdString(into.string())}, {"Cancel"});
      Find<QPushButton>(games, "CopyFromCard")->click();
      QCOMPARE(answers.versions(), versions);
      // After Cancel there is no report either, so a stray box would fail the test here.
      QCOMPARE(answers.boxes(), QStringList());
    }
    QCOMPARE(Snapshot(into), before);
    {
      // With no answers the list gets OK, which accepts the preset ticks.
      Answers answers({QString::fromStdString(into.string())}, {});
      Find<QPushButton>(games, "CopyFromCard")->click();
      QCOMPARE(answers.versions(), versions);
      // The five files of the game are all accounted for: the older level is replaced, the newer
      // KEEN4E.EXE is kept, and the other three were not there before.
      QCOMPARE(answers.boxes(),
               (QStringList{QString::fromStdString("keen is in " + (into / "keen").string() +
                                                   ": 1 file replaced, 3 added, 1 kept.")}));
    }
    QCOMPARE(ReadFile(into / "keen/KEEN4E.EXE"), std::string("MZ patched here"));
    QCOMPARE(ReadFile(into / "keen/DATA/LEVEL1.DAT"), kGameLevel);
    QCOMPARE(ReadFile(into / "keen/NOTES.TXT"), std::string("mine"));
    QCOMPARE(ReadFile(into / "keen/keen.gpe"), kGoldenScript);
    QCOMPARE(GameNameField()->text(), QStringLiteral("keen.gpe"));
    // The window now works on the copy and not on the game on the card.
    QCOMPARE(fs::canonical(fs::current_path()), fs::canonical(into / "keen"));
  }

  void leftoversOfACutCopyAreListedAndRemoved() {
    WriteFile(card_ / "dosbox/games/keen/DATA/.orvandel-Ab12Cd", "cut");
    // Has the same beginning as the leftover above but belongs to the user: it must not be
    // reported and must outlive the removal.
    WriteFile(card_ / "dosbox/games/keen/.orvandel-notes", "the user's");
    QWidget* games = ShowGames();
    QCOMPARE(Rows(games).first(),
             QStringLiteral("dosbox/games/keen|keen.gpe|temporary files left by a copy or save "
                            "cut short: dosbox/games/keen/DATA/.orvandel-Ab12Cd"));
    Select(games, QStringLiteral("dosbox/games/wolf"));
    // The button follows the selected row, and wolf has no leftovers.
    QVERIFY(!Find<QPushButton>(games, "RemoveLeftovers")->isEnabled());
    Select(games, QStringLiteral("dosbox/games/keen"));
    Find<QPushButton>(games, "RemoveLeftovers")->click();
    QVERIFY(QTest::qWaitFor([&] { return ReadingDone(games); }, 10000));
    QCOMPARE(Rows(games).first(), QStringLiteral("dosbox/games/keen|keen.gpe|ok"));
    QVERIFY(!fs::exists(card_ / "dosbox/games/keen/DATA/.orvandel-Ab12Cd"));
    QVERIFY(fs::exists(card_ / "dosbox/games/keen/.orvandel-notes"));
  }

  void removeAsksNamingTheFolderThenRemovesOnlyThatGame() {
    QWidget* games = ShowGames();
    Select(games, QStringLiteral("dosbox/games/wolf"));
    const auto before = Snapshot(card_);
    // Four files, because init took KEEN4E.EXE out of wolf. The report after the removal must
    // repeat the same figures.
    const QString question = QStringLiteral(
        "Remove dosbox/games/wolf from the card: 4 files, 4.0 kB? This cannot be undone.");
    {
      Answers answers({}, {"Cancel"});
      Find<QPushButton>(games, "RemoveFromCard")->click();
      QCOMPARE(answers.boxes(), QStringList{question});
    }
    // Compares the whole card, so a cancelled removal may not change anything in the other games
    // either.
    QVERIFY(Snapshot(card_) == before);
    {
      Answers answers({}, {"Remove"});
      Find<QPushButton>(games, "RemoveFromCard")->click();
      QCOMPARE(
          answers.boxes(),
          (QStringList{question, "Removed dosbox/games/wolf from the card: 4 files, 4.0 kB."}));
    }
    QVERIFY(!fs::exists(card_ / "dosbox/games/wolf"));
    QVERIFY(fs::exists(card_ / "dosbox/games/keen/keen.gpe"));
    QVERIFY(QTest::qWaitFor([&] { return ReadingDone(games); }, 10000));
    QCOMPARE(Rows(games),
             (QStringList{"dosbox/games/keen|keen.gpe|ok",
                          "mame|mame.gpe|not checked: not a launch script for DOSBox"}));
    // The emulator's folder holds every game: refused, nothing removed.
    WriteFile(card_ / "dosbox/menu.gpe", "#!/bin/sh\n./dosbox\n");
    // The list shows the card as last read, so the new script gets a row only after another
    // reading.
    Find<QPushButton>(games, "CheckCardAgain")->click();
    QVERIFY(QTest::qWaitFor([&] { return ReadingDone(games); }, 10000));
    Select(games, QStringLiteral("dosbox"));
    {
      Answers answers({}, {"Remove"});
      Find<QPushButton>(games, "RemoveFromCard")->click();
      // The question counts the whole folder: the emulator, menu.gpe and the five files of keen
      // make 7. The refusal comes only after Remove has been pressed, so the answer is used up by
      // the question and the second box gets OK.
      QCOMPARE(answers.boxes(),
               (QStringList{"Remove dosbox from the card: 7 files, 4.0 kB? This cannot be undone.",
                            "Nothing was removed: another game lies below dosbox, in "
                            "dosbox/games/keen."}));
    }
    QVERIFY(fs::exists(card_ / "dosbox/games/keen/keen.gpe"));
  }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots as tests.
QTEST_MAIN(CardGamesWindowTest)
#include "CardGamesWindowTest.moc"
