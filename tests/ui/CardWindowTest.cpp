// SPDX-License-Identifier: GPL-3.0-or-later
// Copy to Card from the main window: the save first, the card chooser, the questions, the
// progress dialog with its Cancel, and the end message with its Eject.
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
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "StandInDisks.h"
#include "WindowDriver.h"
#include "card/FatCard.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "ui/ErrorBox.h"
#include "ui/card/CardVolumes.h"
#include "ui/main_window/MainWindow.h"

using namespace orvandel::test;
namespace fs = std::filesystem;

namespace {

struct Seen {
  QStringList boxes;  // each message box's text, then its informative text where there is one
  bool progress = false;
};

// Presses Ctrl+Shift+C and answers what comes: the card chooser takes the card (by Other
// Folder when a folder is given, else its first entry), the folder chooser the folder, a
// box the next of answers where it has that button (by caption), else OK, else Cancel. A
// progress dialog is cancelled when cancel is set.
// Where meanwhile is given, it is called while no modal window shows until it gives true.
Seen CopyToCard(QWidget* window, const QString& folder, QStringList answers = {},
                bool cancel = false, std::function<bool()> meanwhile = {}) {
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

    // Again: the card just used comes first; the card's other version is asked about.
    WriteFile(game / "KEEN4E.EXE", "MZ patched");
    seen = CopyToCard(Window(), {}, {"Keep the Card's"});
    QCOMPARE(seen.boxes,
             (QStringList{"The card holds other versions of 1 file: KEEN4E.EXE. Replace it, or "
                          "keep the card's?",
                          "keen is on the card in dosbox/games/keen: 0 files replaced, 0 added, "
                          "1 kept, 3 unchanged.",
                          "The card may be removed once the system shows it unmounted."}));
    QCOMPARE(ReadFile(game / "KEEN4E.EXE"), std::string("MZ patched"));
    seen = CopyToCard(Window(), {}, {"Replace"});
    QCOMPARE(ReadFile(game / "KEEN4E.EXE"), std::string("MZ keen"));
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

QTEST_MAIN(CardWindowTest)
#include "CardWindowTest.moc"
