// SPDX-License-Identifier: GPL-3.0-or-later
// Copy to Card from the main window: the save first, the card chooser, the questions, the
// progress dialog with its Cancel, and the end message with its Eject.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "StandInDisks.h"
#include "WindowDriver.h"
#include "card/CardPlan.h"
#include "card/FatCard.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "ui/Application.h"
#include "ui/ErrorBox.h"
#include "ui/Remembered.h"
#include "ui/card/CardChooser.h"
#include "ui/card/CardVolumes.h"
#include "ui/main_window/MainWindow.h"

using namespace orvandel::test;
namespace fs = std::filesystem;

namespace {

struct Seen {
  QStringList boxes;  // each message box's text, then its informative text where there is one
  bool progress = false;
  // The rows of the question about the card's other versions: "[x] NAME | this computer's |
  // the card's | newer", the tick as it was shown.
  QStringList versions;
};

// The card's other versions asked about: each row as shown; then the rows named in toggle are
// ticked or unticked with the space bar, and Copy is pressed, or Cancel where it is the next
// answer.
void AnswerVersions(QDialog* dialog, Seen& seen, QStringList& answers, const QStringList& toggle) {
  auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("CardReplaceList"));
  if (!list) qFatal("no list of versions");
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    QStringList cells;
    for (int column = 0; column < list->columnCount(); ++column) cells << row->text(column);
    seen.versions << (row->checkState(0) == Qt::Checked ? "[x] " : "[ ] ") +
                         cells.join(QStringLiteral(" | "));
  }
  for (const QString& name : toggle) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (found.size() != 1) qFatal("no row %s", qPrintable(name));
    list->setFocus();
    list->setCurrentItem(found.first());
    QTest::keyClick(list, Qt::Key_Space);
  }
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  const bool cancel = !answers.isEmpty() && answers.first() == QLatin1String("Cancel");
  if (cancel) answers.takeFirst();
  QMetaObject::invokeMethod(
      buttons->button(cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok),
      &QPushButton::click, Qt::QueuedConnection);
}

// Presses Ctrl+Shift+C and answers what comes: the card chooser takes the card (by Other
// Folder when a folder is given, else its first entry), the folder chooser the folder, a
// box the next of answers where it has that button (by caption), else OK, else Cancel. A
// progress dialog is cancelled when cancel is set.
// Where meanwhile is given, it is called while no modal window shows until it gives true.
Seen CopyToCard(QWidget* window, const QString& folder, QStringList answers = {},
                bool cancel = false, std::function<bool()> meanwhile = {},
                const QStringList& toggle = {}) {
  Seen seen;
  QPointer<QWidget> answered;  // each modal window once
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      if (meanwhile && meanwhile()) meanwhile = {};
      return;
    }
    if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
      seen.progress = true;
      // As the user does: its Cancel button.
      if (cancel && modal != answered) progress->findChild<QPushButton*>()->click();
      answered = modal;
      return;
    }
    if (modal == answered) return;
    answered = modal;
    if (modal->objectName() == QLatin1String("CardChooser")) {
      if (folder.isEmpty()) {
        QMetaObject::invokeMethod(
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
            &QPushButton::click, Qt::QueuedConnection);
        return;
      }
      // Queued: the folder chooser it opens must not run inside this timer's slot.
      QMetaObject::invokeMethod(modal->findChild<QPushButton*>(QStringLiteral("OtherCardFolder")),
                                &QPushButton::click, Qt::QueuedConnection);
      return;
    }
    if (modal->objectName() == QLatin1String("CardReplace")) {
      return AnswerVersions(qobject_cast<QDialog*>(modal), seen, answers, toggle);
    }
    if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
      chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
      return static_cast<QDialog*>(chooser)->accept();
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.boxes << box->text();
      if (!box->informativeText().isEmpty()) seen.boxes << box->informativeText();
      const auto press = [](QAbstractButton* button) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
      };
      const QList<QAbstractButton*> buttons = box->buttons();
      const auto named = [&](const QString& caption) {
        const auto found = std::find_if(buttons.begin(), buttons.end(),
                                        [&](QAbstractButton* b) { return b->text() == caption; });
        return found == buttons.end() ? nullptr : *found;
      };
      if (!answers.isEmpty() && named(answers.first())) return press(named(answers.takeFirst()));
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return press(ok);
      const QString answer = answers.isEmpty() ? QStringLiteral("Cancel") : answers.takeFirst();
      if (QAbstractButton* button = named(answer)) return press(button);
      qFatal("no button %s", qPrintable(answer));
    }
  });
  timer.start(10);
  window->activateWindow();  // the boxes of an earlier copy took it
  if (!QTest::qWaitForWindowActive(window)) qWarning("the main window is not active");
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QCoreApplication::processEvents();
  return seen;
}

}  // namespace

// Where udisks2's stand-in cannot run the Eject rows skip, or fail where every peer must run.
#define NEED_STAND_IN()                                                                     \
  if (!disks_.Missing().isEmpty()) {                                                        \
    const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");                           \
    if (required && std::string_view(required) == "1") QFAIL(qPrintable(disks_.Missing())); \
    QSKIP(qPrintable(disks_.Missing()));                                                    \
  }

// The type of the file system path lies on, as the system's table of mounts gives it.
QString MountType(const fs::path& path) {
  std::istringstream mounts(ReadFile("/proc/self/mounts"));
  const std::string real = fs::canonical(path).string();
  std::string device, point, type, rest, best, bestType;
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    const bool holds = real == point || real.starts_with(point == "/" ? point : point + "/");
    if (holds && point.size() >= best.size()) {
      best = point;
      bestType = type;
    }
  }
  return QString::fromStdString(bestType);
}

// 2027-01-15 08:00:00 UTC; the tests run in UTC.
constexpr std::time_t kHome = 1800000000;

void SetModified(const fs::path& file, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) qFatal("cannot date %s", file.c_str());
}

class CardWindowTest : public QObject, protected WindowDriver {
  Q_OBJECT

  fs::path card_;
  // Before any row: the end message asks the system bus whether it may eject.
  StandInDisks disks_;

 private slots:
  void init() {
    OpenMainWindow();
    card_ = fs::path(Scratch().path().string() + "-card");
    fs::create_directories(card_ / "dosbox");
    WriteFile(card_ / "dosbox/dosbox", "an emulator");
    WriteFile("KEEN4E.EXE", "MZ keen");
  }
  void cleanup() {
    disks_.Stop();
    CloseMainWindow();
    fs::remove_all(card_);
  }

  // The save comes first, as Ctrl+S makes it; then the card's folder gets the game.
  void copiesTheSavedGameIntoItsFolderOnTheCard() {
    TypeKeensTexts();
    const QString card = QString::fromStdString(card_.string());
    Seen seen = CopyToCard(Window(), card);
    QCOMPARE(seen.boxes,
             (QStringList{"keen is on the card in dosbox/games/keen: 0 files replaced, 4 added, "
                          "0 kept.",
                          "The card may be removed once the system shows it unmounted."}));
    QVERIFY(!Window()->isWindowModified());
    const fs::path game = card_ / "dosbox/games/keen";
    for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt", "KEEN4E.EXE"}) {
      QVERIFY(fs::exists(name));
      QCOMPARE(ReadFile(game / name), ReadFile(name));
    }

    // Again: the card just used comes first; the card's newer version is kept by default.
    WriteFile(game / "KEEN4E.EXE", "MZ patched");
    SetModified("KEEN4E.EXE", kHome);
    SetModified(game / "KEEN4E.EXE", kHome + 3600);
    seen = CopyToCard(Window(), {});
    QCOMPARE(seen.versions, (QStringList{"[ ] KEEN4E.EXE | 7 bytes, 2027-01-15 08:00:00 | 10 "
                                         "bytes, 2027-01-15 09:00:00 | the card's"}));
    QCOMPARE(seen.boxes,
             (QStringList{"keen is on the card in dosbox/games/keen: 0 files replaced, 0 added, "
                          "1 kept, 3 unchanged.",
                          "The card may be removed once the system shows it unmounted."}));
    QCOMPARE(ReadFile(game / "KEEN4E.EXE"), std::string("MZ patched"));
    seen = CopyToCard(Window(), {}, {}, false, {}, {"KEEN4E.EXE"});
    QCOMPARE(ReadFile(game / "KEEN4E.EXE"), std::string("MZ keen"));
  }

  // One row for each of the card's other versions: ticked where the card's is older, the
  // handheld's saved games (newer, or the same to FAT's 2 seconds) unticked; the default
  // keeps the unticked and replaces the ticked, Cancel copies nothing.
  void eachOfTheCardsOtherVersionsIsChosenApart() {
    TypeKeensTexts();
    WriteFile("EGAGRAPH.CK4", "graphics 1.4");
    WriteFile("SAVEGAM0.CK4", "saved at home");
    WriteFile("SAVEGAM1.CK4", "saved at home too");
    const fs::path game = card_ / "dosbox/games/keen";
    fs::create_directories(game);
    WriteFile(game / "EGAGRAPH.CK4", "graphics 1.0");
    WriteFile(game / "SAVEGAM0.CK4", "saved on the handheld");
    WriteFile(game / "SAVEGAM1.CK4", "saved there too");
    for (const char* name : {"EGAGRAPH.CK4", "SAVEGAM0.CK4", "SAVEGAM1.CK4"}) {
      SetModified(name, kHome);
    }
    SetModified(game / "EGAGRAPH.CK4", kHome - 86400);
    SetModified(game / "SAVEGAM0.CK4", kHome + 120);
    SetModified(game / "SAVEGAM1.CK4", kHome + 1);
    const QStringList rows{
        "[x] EGAGRAPH.CK4 | 12 bytes, 2027-01-15 08:00:00 | 12 bytes, 2027-01-14 08:00:00 | this "
        "computer's",
        "[ ] SAVEGAM0.CK4 | 13 bytes, 2027-01-15 08:00:00 | 21 bytes, 2027-01-15 08:02:00 | the "
        "card's",
        "[ ] SAVEGAM1.CK4 | 17 bytes, 2027-01-15 08:00:00 | 15 bytes, 2027-01-15 08:00:01 | "
        "neither"};
    const auto before = Snapshot(card_);
    const QString card = QString::fromStdString(card_.string());
    Seen seen = CopyToCard(Window(), card, {"Cancel"});
    QCOMPARE(seen.versions, rows);
    QCOMPARE(seen.boxes, QStringList());
    QCOMPARE(Snapshot(card_), before);

    seen = CopyToCard(Window(), card, {}, false, {}, {"SAVEGAM1.CK4"});
    QCOMPARE(seen.versions, rows);
    QCOMPARE(seen.boxes.value(0), QStringLiteral("keen is on the card in dosbox/games/keen: 2 "
                                                 "files replaced, 4 added, 1 kept."));
    QCOMPARE(ReadFile(game / "EGAGRAPH.CK4"), std::string("graphics 1.4"));
    QCOMPARE(ReadFile(game / "SAVEGAM0.CK4"), std::string("saved on the handheld"));
    QCOMPARE(ReadFile(game / "SAVEGAM1.CK4"), std::string("saved at home too"));
  }

  // The card last used is kept for the next run; the chooser lists it first, with its file
  // system's size and type as for a mounted card, and Other Folder starts there. A card that
  // is gone is not offered.
  void theChooserOffersTheLastCardWithItsFileSystem() {
    TypeKeensTexts();
    const QString card = QString::fromStdString(card_.string());
    CopyToCard(Window(), card);
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    std::string kept;  // whichever file of the program's own configuration folder holds it
    for (const auto& file : fs::directory_iterator(config / "orvandel")) kept += ReadFile(file);
    QVERIFY2(kept.find("LastCard=" + card_.string() + "\n") != std::string::npos, kept.c_str());

    orvandel::ui::CardChooser chooser(orvandel::ui::Remembered(orvandel::ui::Kept::LastCard),
                                      Window());
    auto* list = Find<QListWidget>(&chooser, "CardList");
    QVERIFY(list->count() >= 1);
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), card);
    struct statvfs volume;
    QCOMPARE(::statvfs(card_.c_str(), &volume), 0);
    const std::string size = orvandel::card::ByteText(volume.f_blocks * volume.f_frsize);
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QStringLiteral("%1 (%2): %3, ")
                                       .arg(QString::fromStdString(card_.filename().string()), card,
                                            QString::fromStdString(size))) +
        QStringLiteral("[0-9.]+ (bytes?|kB|MB|GB|TB) free, ") +
        QRegularExpression::escape(MountType(card_))));
    QVERIFY2(line.match(list->item(0)->text()).hasMatch(), qPrintable(list->item(0)->text()));

    QString started;
    ModalWatch watch([&](QWidget* modal) {
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        started = dialog->directory().absolutePath();
      }
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    chooser.show();
    Find<QPushButton>(&chooser, "OtherCardFolder")->click();
    QCOMPARE(started, card);
    QVERIFY(chooser.Root().isEmpty());
    chooser.close();

    orvandel::ui::CardChooser gone(card + QStringLiteral("-pulled"), Window());
    list = Find<QListWidget>(&gone, "CardList");
    for (int i = 0; i < list->count(); ++i) QVERIFY(!list->item(i)->text().contains("-pulled"));
  }

  // Other Folder starts at the last card, else where this system mounts removable media.
  void otherFolderStartsAtTheLastCardElseTheMediaFolder_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("media");
    QTest::addColumn<QString>("start");
    QTest::newRow("last card") << "card" << QStringList{"media", "run-media"} << "card";
    QTest::newRow("last card gone") << "gone" << QStringList{"media", "run-media"} << "media";
    QTest::newRow("run/media") << "" << QStringList{"gone", "run-media"} << "run-media";
    QTest::newRow("none") << "gone" << QStringList{"gone", "gone too"} << "~";
  }
  void otherFolderStartsAtTheLastCardElseTheMediaFolder() {
    QFETCH(QString, last);
    QFETCH(QStringList, media);
    QFETCH(QString, start);
    const QString here = QString::fromStdString(Scratch().path().string()) + QLatin1Char('/');
    for (const char* name : {"card", "media", "run-media"})
      fs::create_directory(Scratch().path() / name);
    for (QString& folder : media) folder.prepend(here);
    QCOMPARE(orvandel::ui::CardChooserStart(last.isEmpty() ? last : here + last, media),
             start == "~" ? QDir::homePath() : here + start);
  }

  void aQuestionCancelledCopiesNothing() {
    TypeKeensTexts();
    fs::remove(card_ / "dosbox/dosbox");
    const Seen seen = CopyToCard(Window(), QString::fromStdString(card_.string()), {"Cancel"});
    QCOMPARE(seen.boxes, (QStringList{"The card holds no DOSBox at dosbox/dosbox: the launch "
                                      "script would not start. Copy anyway?"}));
    QVERIFY(!fs::exists(card_ / "dosbox/games"));
  }

  // The end message where the card can be ejected: its Eject button, and only that, asks for
  // the card to go.
  void theEndMessageSaysWhetherEjectWasPressed_data() {
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("eject");
    QTest::newRow("Eject") << "EjectCard" << true;
    QTest::newRow("OK") << "" << false;
  }
  void theEndMessageSaysWhetherEjectWasPressed() {
    QFETCH(QString, pressed);
    QFETCH(bool, eject);
    QString name;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    ModalWatch watch([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      icon = box->icon();
      name = box->objectName();
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      QAbstractButton* press =
          pressed.isEmpty() ? box->button(QMessageBox::Ok) : box->findChild<QPushButton*>(pressed);
      QVERIFY(press);
      QMetaObject::invokeMethod(press, &QAbstractButton::click, Qt::QueuedConnection);
    });
    QCOMPARE(orvandel::ui::ShowDoneBox(QStringLiteral("CardCopied"),
                                       QStringLiteral("keen is on the card"), {},
                                       QStringLiteral("&Eject"), QStringLiteral("EjectCard")),
             eject);
    QVERIFY(watch.Seen());
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(name, QStringLiteral("CardCopied"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Eject", "OK"}));
  }

  // A copy onto a FAT card through FUSE, large enough to take more than a moment.
  void aLongCopyShowsItsProgressAndCancelStopsItBetweenFiles() {
    if (!OnPath("fusefat") || !OnPath("mkfs.vfat") || ::access("/dev/fuse", R_OK | W_OK) != 0) {
      const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
      if (required && std::string_view(required) == "1") QFAIL("FAT images cannot be mounted");
      QSKIP("FAT images cannot be mounted: apt-get install dosfstools fusefat, and /dev/fuse");
    }
    TypeKeensTexts();
    for (int i = 0; i < 40; ++i) {
      WriteFile(QStringLiteral("LEVEL%1.DAT").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                std::string(512 * 1024, static_cast<char>('a' + i % 26)));
    }
    FatCard fat(Scratch().path().string() + "-card");
    fs::create_directories(fat.root() / "dosbox");
    WriteFile(fat.root() / "dosbox/dosbox", "an emulator");
    const Seen seen = CopyToCard(Window(), QString::fromStdString(fat.root().string()), {}, true);
    QVERIFY(seen.progress);
    QCOMPARE(seen.boxes.size(), 2);
    QVERIFY2(seen.boxes[0].startsWith("keen is not complete on the card: its launch script was "
                                      "not copied, so the handheld does not show it. Copy to "
                                      "Card again to finish. The copy was cancelled. "),
             qPrintable(seen.boxes[0]));
    // Each file on the card whole; the three files, written last, not there.
    const auto onCard = Snapshot(fat.root() / "dosbox/games/keen");
    QVERIFY(onCard.size() < 40);
    for (const auto& [name, bytes] : onCard) {
      QCOMPARE(bytes, "file " + ReadFile(name));
    }
    QVERIFY(onCard.count("keen.gpe") == 0);
  }

  // A folder dropped on the window and Ctrl+O pressed once the copy has begun, before its
  // progress dialog shows: neither is taken, and every file on the card is the first folder's.
  void theWindowTakesNothingElseWhileACopyRuns() {
    if (!OnPath("fusefat") || !OnPath("mkfs.vfat") || ::access("/dev/fuse", R_OK | W_OK) != 0) {
      const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
      if (required && std::string_view(required) == "1") QFAIL("FAT images cannot be mounted");
      QSKIP("FAT images cannot be mounted: apt-get install dosfstools fusefat, and /dev/fuse");
    }
    TypeKeensTexts();
    const fs::path save = fs::current_path();
    const fs::path other = Scratch().path().string() + "-other";
    fs::create_directories(other);
    for (int i = 0; i < 120; ++i) {
      const std::string name = "LEVEL" + std::to_string(100 + i) + ".DAT";
      WriteFile(name, std::string(256 * 1024, static_cast<char>('a' + i % 26)));
      WriteFile(other / name, "the dropped folder's " + name);
    }
    FatCard fat(Scratch().path().string() + "-card");
    fs::create_directories(fat.root() / "dosbox");
    WriteFile(fat.root() / "dosbox/dosbox", "an emulator");
    bool tried = false;
    const Seen seen =
        CopyToCard(Window(), QString::fromStdString(fat.root().string()), {}, false, [&] {
          if (!fs::exists(fat.root() / "dosbox/games/keen")) return false;
          // A save of its own, as the copy's was just made.
          for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt", "KEEN4E.EXE"}) {
            fs::copy_file(name, other / name);
          }
          QMimeData data;
          data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.string()))});
          const QPoint at = Window()->rect().center();
          QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(Window(), &enter);
          QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(Window(), &drop);
          QTest::keyClick(Window(), Qt::Key_O, Qt::ControlModifier);
          tried = true;
          return true;
        });
    QVERIFY(tried);
    QCOMPARE(seen.boxes.size(), 2);
    QVERIFY2(seen.boxes[0].startsWith("keen is on the card"), qPrintable(seen.boxes[0]));
    QCOMPARE(fs::current_path(), save);
    const auto onCard = Snapshot(fat.root() / "dosbox/games/keen");
    QCOMPARE(onCard.size(), std::size_t{124});
    for (const auto& [name, bytes] : onCard) QCOMPARE(bytes, "file " + ReadFile(save / name));
    fs::remove_all(other);
  }

  // Eject is offered for a removable card that udisks2 lists as mounted where the card is.
  void ejectIsOfferedForARemovableCardUdisks2Mounts() {
    NEED_STAND_IN();
    const QString card = QString::fromStdString(card_.string());
    const QString mount = MountPointOf(card);
    QVERIFY(!orvandel::ui::CanEject(card));  // no udisks2 on the bus
    disks_.Serve(mount);
    QVERIFY(orvandel::ui::CanEject(card));
    QVERIFY(orvandel::ui::CanEject(mount));
    QVERIFY(!orvandel::ui::CanEject(QStringLiteral("/proc")));  // a mount it does not list
    disks_.Serve(mount, {QStringLiteral("--fixed")});
    QVERIFY(!orvandel::ui::CanEject(card));  // a drive that is not removable: the system's disk
    QCOMPARE(disks_.Calls(), QStringList());
  }

  void ejectUnmountsTheCardThenPowersItsDriveOff_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("calls");
    const QString unmount =
        QStringLiteral("Filesystem.Unmount /org/freedesktop/UDisks2/block_devices/card_2d0 ({},)");
    const QString powerOff =
        QStringLiteral("Drive.PowerOff /org/freedesktop/UDisks2/drives/Card_Reader_0815 ({},)");
    const QString busy = QStringLiteral("Error unmounting /dev/card-0: target is busy");
    QTest::newRow("both") << QStringList() << QString() << QStringList{unmount, powerOff};
    QTest::newRow("unmount fails")
        << QStringList{"--fail", "Unmount"} << busy << QStringList{unmount};
    QTest::newRow("power off fails")
        << QStringList{"--fail", "PowerOff"} << busy << QStringList{unmount, powerOff};
    // A card in a reader built into the computer: unmounted, it may be pulled out.
    QTest::newRow("cannot power off")
        << QStringList{"--no-power-off"} << QString() << QStringList{unmount};
  }
  void ejectUnmountsTheCardThenPowersItsDriveOff() {
    NEED_STAND_IN();
    QFETCH(QStringList, options);
    const QString card = QString::fromStdString(card_.string());
    disks_.Serve(MountPointOf(card), options);
    QTEST(orvandel::ui::EjectCard(card), "why");
    QTEST(disks_.Calls(), "calls");
  }

  // The end message's Eject button, pressed; a failed unmount shows udisks2's reason.
  void theEndMessagesEjectButtonEjectsTheCard() {
    NEED_STAND_IN();
    TypeKeensTexts();
    const QString card = QString::fromStdString(card_.string());
    disks_.Serve(MountPointOf(card));
    Seen seen = CopyToCard(Window(), card, {QStringLiteral("&Eject")});
    QCOMPARE(seen.boxes, (QStringList{"keen is on the card in dosbox/games/keen: 0 files "
                                      "replaced, 4 added, 0 kept."}));
    QCOMPARE(
        disks_.Calls(),
        (QStringList{"Filesystem.Unmount /org/freedesktop/UDisks2/block_devices/card_2d0 ({},)",
                     "Drive.PowerOff /org/freedesktop/UDisks2/drives/Card_Reader_0815 ({},)"}));

    disks_.Serve(MountPointOf(card), {QStringLiteral("--fail"), QStringLiteral("Unmount")});
    seen = CopyToCard(Window(), {}, {QStringLiteral("&Eject")});
    QCOMPARE(seen.boxes, (QStringList{"keen is on the card in dosbox/games/keen: 0 files "
                                      "replaced, 0 added, 0 kept, 4 unchanged.",
                                      "The card could not be ejected.",
                                      "Error unmounting /dev/card-0: target is busy"}));
    QCOMPARE(
        disks_.Calls(),
        (QStringList{"Filesystem.Unmount /org/freedesktop/UDisks2/block_devices/card_2d0 ({},)"}));
  }
};

int main(int argc, char** argv) {
  // The card last used is kept in the configuration folder: the test's own.
  const orvandel::test::ScratchDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  orvandel::ui::Application application(argc, argv);
  CardWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "CardWindowTest.moc"
