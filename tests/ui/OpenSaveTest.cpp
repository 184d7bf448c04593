// SPDX-License-Identifier: GPL-3.0-or-later
// Opens earlier saves in the real main window (FOLDER at start, Ctrl+O, a drop), reads what
// the controls show, and saves again by the button, Ctrl+S and Ctrl+Shift+S, answering the
// folder chooser and the message boxes as a user would.
#include <sys/stat.h>
#include <sys/syscall.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <future>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowDriver.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentGuard.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/RefuseSystemCall.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/Remembered.h"
#include "ui/main_window/MainWindow.h"

using orvandel::Field;
using orvandel::PadButton;
using namespace orvandel::test;
namespace fs = std::filesystem;

namespace {

// A modal window that came, as the user saw it.
struct Modal {
  QString title;
  QString text;         // a message box's
  QString informative;  // a message box's
  QString details;      // a message box's
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;  // a message box's
  QStringList captions;                  // a message box's buttons, as they read
  QString defaultCaption;                // a message box's default button, as it reads
  QString start;                         // a folder chooser's first folder
  bool chooser = false;
};

// Answers each modal window that comes while act runs, and the boxes posted by it: a folder
// chooser with the next of folders (an empty one cancels it), a message box with OK, a
// question with the next of answers (none left: Cancel).
std::vector<Modal> Answering(QStringList folders, const std::function<void()>& act,
                             QList<QMessageBox::StandardButton> answers = {}) {
  std::vector<Modal> seen;
  QPointer<QWidget> answered;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == answered) return;
    answered = modal;
    Modal got;
    got.title = modal->windowTitle();
    if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
      got.chooser = true;
      got.start = chooser->directory().absolutePath();
      seen.push_back(got);
      const QString folder = folders.isEmpty() ? QString() : folders.takeFirst();
      if (folder.isEmpty()) return chooser->reject();
      chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
      return static_cast<QDialog*>(chooser)->accept();  // as its Choose button does
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      got.text = box->text();
      got.informative = box->informativeText();
      got.details = box->detailedText();
      got.icon = box->icon();
      got.buttons = box->standardButtons();
      for (QAbstractButton* button : box->buttons()) got.captions << button->text();
      if (box->defaultButton()) got.defaultCaption = box->defaultButton()->text();
      seen.push_back(got);
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return ok->click();
      const QMessageBox::StandardButton answer =
          answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
      return box->button(answer)->click();
    }
    seen.push_back(got);
    modal->close();
  });
  timer.start(0);
  act();
  QCoreApplication::processEvents();  // a box the act posted
  return seen;
}

QString Path(const fs::path& path) { return QString::fromStdString(path.string()); }

// A folder holding one of the golden saves, with some lines of its dosbox.conf replaced
// ("number:text").
fs::path SaveFolder(const fs::path& folder, const char* golden, const QStringList& edits = {}) {
  fs::create_directories(folder);
  for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    WriteFile(folder / file, Fixture(std::string("output/golden/") + golden + "/" + file));
  }
  if (!edits.isEmpty()) {
    WriteFile(folder / "dosbox.conf",
              GoldenWith((std::string(golden) + "/dosbox.conf").c_str(), edits, ""));
  }
  return folder;
}

const std::set<std::string> kSavedNames{"dosbox.conf", "keen.gpe", "mapper.txt"};

// What the window shows for each of the golden saves, written down from the files by hand.
const QStringList kFullShown{
    "Game Name=keen.gpe",
    "DosBox Directory=dosbox",
    "Game Directory=games/keen",
    "Game Executable=KEEN4E.EXE",
    "GP2X Overclock= #-1",
    "CPU Cycles=2000 #5",
    "Amount of RAM=4 #2",
    "SoundBlaster on",
    "GUS on",
    "PC Speaker on",
    "XMS on",
    "EMS on",
    "UMB on",
    "U=key_up",
    "L=key_left",
    "D=key_down",
    "R=key_right",
    "L1=key_kp_minus",
    "R1=key_kp_divide",
    "A=key_space",
    "Y=key_enter",
    "B=key_lctrl",
    "X=key_lalt",
    "Select=key_f1",
    "Start=key_esc",
    "+=key_y",
    "-=key_n",
};
const QStringList kFreshShown{
    "Game Name=keen.gpe",
    "DosBox Directory=",
    "Game Directory=",
    "Game Executable=",
    "GP2X Overclock= #-1",
    "CPU Cycles=1800 #4",
    "Amount of RAM=8 #3",
    "SoundBlaster off",
    "GUS off",
    "PC Speaker off",
    "XMS off",
    "EMS off",
    "UMB off",
    "U=key_up",
    "L=key_left",
    "D=key_down",
    "R=key_right",
    "L1=",
    "R1=",
    "A=",
    "Y=",
    "B=",
    "X=",
    "Select=",
    "Start=",
    "+=",
    "-=",
};

// Sends a drag of urls onto target and drops it there, as a file manager offers it; gives
// whether the drag was taken and the action the drop was taken as.
struct DropSeen {
  bool entered = false;
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};
DropSeen Drop(QWidget* target, const QList<QUrl>& urls,
              Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
  QMimeData data;
  data.setUrls(urls);
  // File managers offer the path as text too, which a text field would paste.
  if (!urls.isEmpty()) data.setText(urls.first().toLocalFile());
  const QPoint at = target->rect().center();
  DropSeen seen;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  seen.entered = enter.isAccepted();
  if (!seen.entered) return seen;
  QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  // A plain drag proposes a move.
  if (offered & Qt::MoveAction) drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(target, &drop);
  seen.dropped = drop.isAccepted();
  seen.action = drop.dropAction();
  return seen;
}

QUrl Url(const fs::path& path) { return QUrl::fromLocalFile(Path(path)); }

// Calls seen each time a message box is shown, for as long as it lives.
class BoxShownSpy : public QObject {
 public:
  explicit BoxShownSpy(std::function<void()> seen) : seen_(std::move(seen)) {
    QApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) seen_();
    return false;
  }

 private:
  std::function<void()> seen_;
};

// HOME for the length of a test.
class HomeAt {
 public:
  explicit HomeAt(const fs::path& home) : home_({{"HOME", home.string()}}) {
    fs::create_directories(home);
  }

 private:
  EnvironmentGuard home_;
};

}  // namespace

class OpenSaveTest : public QObject, protected WindowDriver {
  Q_OBJECT

  fs::path Here() const { return Scratch().path(); }

  // Every setting as the controls show it.
  QStringList Shown() const {
    QStringList shown;
    const std::pair<Field, const char*> texts[] = {{Field::GameName, "Game Name"},
                                                   {Field::DosBoxDir, "DosBox Directory"},
                                                   {Field::GameDir, "Game Directory"},
                                                   {Field::GameExe, "Game Executable"}};
    for (const auto& [field, label] : texts) {
      shown << QLatin1String(label) + QLatin1Char('=') + TextField(field)->text();
    }
    const std::pair<Field, const char*> lists[] = {{Field::Overclock, "GP2X Overclock"},
                                                   {Field::Cycles, "CPU Cycles"},
                                                   {Field::Ram, "Amount of RAM"}};
    for (const auto& [field, label] : lists) {
      shown << QStringLiteral("%1=%2 #%3")
                   .arg(QLatin1String(label), List(field)->currentText())
                   .arg(List(field)->currentIndex());
    }
    for (Field flag : Flags()) {
      shown << FlagBox(flag)->text() + (FlagBox(flag)->isChecked() ? " on" : " off");
    }
    const PadButton pads[] = {PadButton::Up,   PadButton::Left, PadButton::Down,   PadButton::Right,
                              PadButton::L1,   PadButton::R1,   PadButton::A,      PadButton::Y,
                              PadButton::B,    PadButton::X,    PadButton::Select, PadButton::Start,
                              PadButton::Plus, PadButton::Minus};
    for (PadButton pad : pads) {
      shown << PadButtonOf(pad)->text() + QLatin1Char('=') + BindingField(pad)->text();
    }
    return shown;
  }

  // Something in every control that no golden save holds, flags set as given.
  void FillOtherwise(bool flags) {
    for (Field field : {Field::GameName, Field::DosBoxDir, Field::GameDir, Field::GameExe}) {
      QTest::keyClicks(TextField(field), "other");
    }
    QTest::keyClicks(OverclockList(), "CPU @ 24");
    QTest::keyClicks(CyclesList(), "1");
    QTest::keyClicks(RamList(), "1");
    for (Field flag : Flags()) FlagBox(flag)->setChecked(flags);
    Window()->SetBinding(PadButton::A, "key_tab");
    Window()->SetBinding(PadButton::Up, "key_w");
  }

  QString Title() const { return ShownTitle(); }
  static QString TitleOf(const fs::path& folder) { return "Orvandel - " + Path(folder); }

  void Press(QKeyCombination keys, QWidget* focus = nullptr) {
    // A desktop gives the activation back once a modal window closes; the offscreen platform
    // does not, and a shortcut only works in the active window.
    if (!Window()->isActiveWindow()) {
      Window()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Window()));
    }
    QTest::keyClick(focus ? focus : GameNameField(), keys.key(), keys.keyboardModifiers());
  }

 private slots:
  void init() { OpenMainWindow(); }
  void cleanup() { CloseMainWindow(); }

  // Each way of opening over a window that holds other settings, then each way of saving:
  // the window shows what the files say, and the save writes them again byte for byte.
  void openShowsTheSaveAndSaveWritesItAgain_data() {
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("save");
    QTest::newRow("FOLDER, the button") << "full"
                                        << "FOLDER"
                                        << "button";
    QTest::newRow("Ctrl+O, Ctrl+S") << "full"
                                    << "Ctrl+O"
                                    << "Ctrl+S";
    QTest::newRow("folder dropped, Ctrl+Shift+S") << "full"
                                                  << "drop folder"
                                                  << "Ctrl+Shift+S";
    QTest::newRow("script dropped on a text field") << "full"
                                                    << "drop script on field"
                                                    << "button";
    QTest::newRow("dosbox.conf dropped") << "full"
                                         << "drop dosbox.conf"
                                         << "Ctrl+S";
    QTest::newRow("fresh save, FOLDER") << "fresh"
                                        << "FOLDER"
                                        << "Ctrl+S";
    QTest::newRow("fresh save, Ctrl+O") << "fresh"
                                        << "Ctrl+O"
                                        << "Ctrl+Shift+S";
  }
  void openShowsTheSaveAndSaveWritesItAgain() {
    QFETCH(QString, golden);
    QFETCH(QString, open);
    QFETCH(QString, save);
    const fs::path folder = SaveFolder(Here() / "game", qPrintable(golden));
    const bool full = golden == QLatin1String("full");
    std::vector<Modal> modals;
    if (open == QLatin1String("FOLDER")) {
      modals = Answering({}, [&] { RestartMainWindow({"orvandel", Path(folder)}); });
    } else {
      FillOtherwise(!full);
      modals = Answering({Path(folder)},
                         [&] {
                           if (open == QLatin1String("Ctrl+O")) {
                             Press(Qt::CTRL | Qt::Key_O);
                           } else if (open == QLatin1String("drop folder")) {
                             QVERIFY(Drop(Window(), {Url(folder)}).dropped);
                           } else if (open == QLatin1String("drop script on field")) {
                             QVERIFY(Drop(GameExeField(), {Url(folder / "keen.gpe")}).dropped);
                           } else {
                             QVERIFY(Drop(Window(), {Url(folder / "dosbox.conf")}).dropped);
                           }
                         },
                         {QMessageBox::Discard});
      // The settings it replaces were never saved: asked first.
      QCOMPARE(modals.back().buttons,
               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
    QCOMPARE(modals.size(), std::size_t(open == QLatin1String("Ctrl+O")   ? 2
                                        : open == QLatin1String("FOLDER") ? 0
                                                                          : 1));
    QCOMPARE(Shown(), full ? kFullShown : kFreshShown);
    QCOMPARE(Title(), TitleOf(folder));
    QCOMPARE(Names(folder), kSavedNames);  // reading wrote nothing

    // Written again: the folder emptied, or another folder chosen.
    fs::path target = folder;
    if (save == QLatin1String("Ctrl+Shift+S")) {
      target = Here() / "again";
      fs::create_directory(target);
    } else {
      for (const std::string& name : kSavedNames) fs::remove(folder / name);
    }
    modals = Answering({Path(target)}, [&] {
      if (save == QLatin1String("button")) {
        QTest::mouseClick(SaveButton(), Qt::LeftButton);
      } else {
        Press(save == QLatin1String("Ctrl+S") ? Qt::CTRL | Qt::Key_S
                                              : Qt::CTRL | Qt::SHIFT | Qt::Key_S);
      }
    });
    QCOMPARE(modals.size(), std::size_t(target != folder ? 1 : 0));
    QCOMPARE(Names(target), kSavedNames);
    for (const std::string& name : kSavedNames) {
      QCOMPARE(ReadFile(target / name),
               Fixture("output/golden/" + golden.toStdString() + "/" + name));
    }
    QCOMPARE(Title(), TitleOf(target));
  }

  // Nothing beside the fixtures lands where the program started.
  void savesLandInTheSaveFolderOnly() {
    const fs::path folder = SaveFolder(Here() / "game", "full");
    Answering({Path(folder)}, [&] { Press(Qt::CTRL | Qt::Key_O); });
    Press(Qt::CTRL | Qt::Key_S);
    QCOMPARE(Names(Here()), std::set<std::string>{"game"});
  }

  // Ctrl+S is the button, from whichever control has the focus, and types nothing there.
  void ctrlSSavesFromEveryControl_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("a text field") << "Edit1";
    QTest::newRow("a list") << "ComboBox1";
    QTest::newRow("a key field") << "Edit10";
    QTest::newRow("a check box") << "CheckBox4";
  }
  void ctrlSSavesFromEveryControl() {
    QFETCH(QString, focus);
    GameNameField()->setText(QStringLiteral("keen.gpe"));
    QWidget* control = Control(qPrintable(focus));
    control->setFocus();
    const QStringList before = Shown();
    Press(Qt::CTRL | Qt::Key_S, control);
    for (const std::string& name : kSavedNames) {
      QCOMPARE(ReadFile(name), Fixture("output/golden/fresh/" + name));
    }
    QCOMPARE(Shown(), before);
  }

  // The choosers start at the save folder; cancelled, they change nothing. Settings the save
  // would refuse are refused before any folder is asked for.
  void choosersStartAtTheSaveFolder() {
    QTest::keyClicks(GameNameField(), "keen.gpe");
    const QStringList before = Shown();
    for (QKeyCombination keys : {Qt::CTRL | Qt::Key_O, Qt::CTRL | Qt::SHIFT | Qt::Key_S}) {
      const std::vector<Modal> modals = Answering({""}, [&] { Press(keys); });
      QCOMPARE(modals.size(), std::size_t(1));
      QVERIFY(modals[0].chooser);
      QCOMPARE(modals[0].title, keys.key() == Qt::Key_O ? QStringLiteral("Open Game Config")
                                                        : QStringLiteral("Save Game Config In"));
      QCOMPARE(modals[0].start, Path(Here()));
    }
    QCOMPARE(Shown(), before);
    QCOMPARE(Title(), QStringLiteral("Orvandel - *"));
    QCOMPARE(Names(Here()), std::set<std::string>{});

    const fs::path folder = SaveFolder(Here() / "game", "full");
    Answering({Path(folder)}, [&] { Press(Qt::CTRL | Qt::Key_O); }, {QMessageBox::Discard});
    std::vector<Modal> modals = Answering({""}, [&] { Press(Qt::CTRL | Qt::Key_O); });
    QCOMPARE(modals.at(0).start, Path(folder));

    QTest::keyClicks(CyclesList(), "0");  // "20000": no item
    modals = Answering({Path(Here())}, [&] { Press(Qt::CTRL | Qt::SHIFT | Qt::Key_S); });
    QCOMPARE(modals.size(), std::size_t(1));
    QVERIFY(!modals[0].chooser);
    QCOMPARE(modals[0].text, QStringLiteral("CPU Cycles must be one of the values in its list."));
    QCOMPARE(Title(), TitleOf(folder) + "*");
  }

  // From the menu the first save asks where, starting at home; from a shell it writes into
  // the current directory.
  void menuStartAsksWhereOnTheFirstSave_data() {
    QTest::addColumn<bool>("menu");
    QTest::newRow("menu") << true;
    QTest::newRow("shell") << false;
  }
  void menuStartAsksWhereOnTheFirstSave() {
    QFETCH(bool, menu);
    const HomeAt home(Here() / "home");
    const fs::path games = Here() / "home" / "games" / "keen";
    fs::create_directories(games);
    QStringList arguments{"orvandel"};
    if (menu) arguments << "--from-menu";
    RestartMainWindow(arguments);
    QCOMPARE(Title(), QStringLiteral("Orvandel - "));
    QTest::keyClicks(GameNameField(), "keen.gpe");

    // Cancelled, nothing is saved, and the next save asks again.
    std::vector<Modal> modals =
        Answering({""}, [&] { QTest::mouseClick(SaveButton(), Qt::LeftButton); });
    QCOMPARE(modals.size(), std::size_t(menu ? 1 : 0));
    if (menu) {
      QVERIFY(modals[0].chooser);
      QCOMPARE(modals[0].title, QStringLiteral("Save Game Config In"));
      QCOMPARE(modals[0].start, Path(Here() / "home"));
      QCOMPARE(Names(Here()), (std::set<std::string>{"home"}));
      modals = Answering({Path(games)}, [&] { Press(Qt::CTRL | Qt::Key_S); });
      QCOMPARE(modals.size(), std::size_t(1));
      QCOMPARE(Title(), QStringLiteral("Orvandel - ~/games/keen"));
    }
    const fs::path saved = menu ? games : Here();
    for (const std::string& name : kSavedNames) {
      QCOMPARE(ReadFile(saved / name), Fixture("output/golden/fresh/" + name));
    }
    // Only the first save asks.
    QTest::keyClicks(GameDirField(), "games/keen");
    modals = Answering({}, [&] { Press(Qt::CTRL | Qt::Key_S); });
    QCOMPARE(modals.size(), std::size_t(0));
    QVERIFY(ReadFile(saved / "dosbox.conf").find("/mnt/sd//games/keen") != std::string::npos);
  }

  // "Orvandel - " and the folder Save writes to, the home folder as "~".
  void titleShowsTheSaveFolder_data() {
    QTest::addColumn<QString>("folder");  // below the scratch folder; HOME is home
    QTest::addColumn<QString>("title");   // @ for the scratch folder
    QTest::newRow("none") << ""
                          << "Orvandel - ";
    QTest::newRow("a folder") << "game"
                              << "Orvandel - @/game";
    QTest::newRow("the home folder") << "home"
                                     << "Orvandel - ~";
    QTest::newRow("below the home folder") << "home/gp2x/doom"
                                           << "Orvandel - ~/gp2x/doom";
    QTest::newRow("beside the home folder") << "homework"
                                            << "Orvandel - @/homework";
    QTest::newRow("led back through ..") << "game/../home/."
                                         << "Orvandel - ~";
    QTest::newRow("a mark Qt would hide") << "game [*]"
                                          << "Orvandel - @/game [*]";
  }
  void titleShowsTheSaveFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, title);
    const HomeAt home(Here() / "home");
    for (const char* made : {"game", "game [*]", "home/gp2x/doom", "homework"}) {
      fs::create_directories(Here() / made);
    }
    QStringList arguments{"orvandel"};
    // Relative, as typed in a shell.
    if (!folder.isEmpty()) arguments << folder;
    RestartMainWindow(arguments);
    title.replace(QLatin1Char('@'), Path(Here()));
    if (QWindow* shown = Window()->windowHandle()) QCOMPARE(shown->title(), title);
    QCOMPARE(QDir::currentPath(),
             folder.isEmpty() ? Path(Here()) : QDir::cleanPath(Path(Here()) + "/" + folder));
  }

  // What the files say that the window cannot show comes in one box, after the window and
  // its title show the save; an open without notes shows none.
  void notesComeInOneBoxAfterTheOpen_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("notes");
    const QStringList cycles{"11:cycles=3000"};
    const QStringList cyclesNote{
        "dosbox.conf, line 11: cycles=3000 is not one of CPU Cycles' values; nothing picked"};
    QTest::newRow("FOLDER") << "FOLDER" << cycles << cyclesNote;
    QTest::newRow("Ctrl+O") << "Ctrl+O" << cycles << cyclesNote;
    QTest::newRow("dropped") << "drop" << cycles << cyclesNote;
    QTest::newRow("clean, FOLDER") << "FOLDER" << QStringList() << QStringList();
    QTest::newRow("clean, Ctrl+O") << "Ctrl+O" << QStringList() << QStringList();
  }
  void notesComeInOneBoxAfterTheOpen() {
    QFETCH(QString, open);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, notes);
    const fs::path folder = SaveFolder(Here() / "game", "full", edits);
    QStringList shownWhenBoxCame;
    QString titleWhenBoxCame;
    // What the window shows when the box comes up, before anyone can answer it.
    const BoxShownSpy spy([&] {
      if (shownWhenBoxCame.isEmpty()) {
        shownWhenBoxCame = Shown();
        titleWhenBoxCame = Title();
      }
    });
    std::vector<Modal> modals = Answering({Path(folder)}, [&] {
      if (open == QLatin1String("FOLDER")) {
        RestartMainWindow({"orvandel", Path(folder)});
      } else if (open == QLatin1String("Ctrl+O")) {
        Press(Qt::CTRL | Qt::Key_O);
      } else {
        Drop(Window(), {Url(folder)});
      }
    });
    std::erase_if(modals, [](const Modal& modal) { return modal.chooser; });
    QStringList expected = kFullShown;
    if (!edits.isEmpty()) expected.replace(5, QStringLiteral("CPU Cycles= #-1"));
    QCOMPARE(Shown(), expected);
    if (notes.isEmpty()) {
      QCOMPARE(modals.size(), std::size_t(0));
      return;
    }
    QCOMPARE(modals.size(), std::size_t(1));
    QCOMPARE(modals[0].title, QStringLiteral("Orvandel"));
    QCOMPARE(modals[0].icon, QMessageBox::Warning);
    QVERIFY2(modals[0].text.contains(Path(folder)), qPrintable(modals[0].text));
    QCOMPARE(modals[0].informative.split(QLatin1Char('\n')), notes);
    QCOMPARE(shownWhenBoxCame, expected);
    QCOMPARE(titleWhenBoxCame, TitleOf(folder));
  }

  // More notes than a box can hold: the first ones beneath the text, all behind its details.
  void manyNotesAreCutShortInTheBox() {
    const fs::path folder =
        SaveFolder(Here() / "game", "full", {"8:memsize=16", "11:cycles=3000", "18:sbtype=sbpro"});
    // The ten pad buttons' lines, after the four directions, bound to events that are no key.
    std::istringstream golden(Fixture("output/golden/full/mapper.txt"));
    std::string mapper;
    int number = 0;
    for (std::string line; std::getline(golden, line); ++number) {
      if (number >= 4) line.replace(0, 4, "joy_");
      mapper += line + '\n';
    }
    WriteFile(folder / "mapper.txt", mapper);
    const std::vector<Modal> modals = Answering({}, [&] {
      RestartMainWindow({"orvandel", Path(folder)});
    });
    QCOMPARE(modals.size(), std::size_t(1));
    const QStringList all = modals[0].details.split(QLatin1Char('\n'));
    const QStringList shown = modals[0].informative.split(QLatin1Char('\n'));
    QCOMPARE(all.size(), 13);
    QVERIFY(all.contains(
        "dosbox.conf, line 11: cycles=3000 is not one of CPU Cycles' values; nothing picked"));
    QCOMPARE(shown.size(), 13);
    QCOMPARE(shown.first(12), all.first(12));
    QCOMPARE(shown.last(), QStringLiteral("... and 1 more, under Show Details."));
  }

  // Opening a folder that holds no save, nor any DOS program, empties the window, and says so.
  void folderWithoutASaveStartsFresh() {
    const fs::path empty = Here() / "empty";
    fs::create_directory(empty);
    WriteFile(empty / "README.TXT", "no game here");
    FillOtherwise(true);
    std::vector<Modal> modals =
        Answering({}, [&] { Drop(Window(), {Url(empty)}); }, {QMessageBox::Discard});
    QCOMPARE(modals.size(), std::size_t(2));
    QCOMPARE(modals[1].text, Path(empty) +
                                 " holds no earlier save (dosbox.conf, mapper.txt or a "
                                 "launch script): the window starts fresh.");
    // As a new window: what the fresh save's files say but for its name and the lists' picks.
    QStringList fresh = kFreshShown;
    fresh[0] = QStringLiteral("Game Name=");
    fresh[5] = QStringLiteral("CPU Cycles= #-1");
    fresh[6] = QStringLiteral("Amount of RAM= #-1");
    QCOMPARE(Shown(), fresh);
    QCOMPARE(Title(), TitleOf(empty));
    // From the command line, as before: fresh and silent.
    modals = Answering({}, [&] { RestartMainWindow({"orvandel", Path(empty)}); });
    QCOMPARE(modals.size(), std::size_t(0));
    QCOMPARE(Shown(), fresh);
  }

  // A dropped launch script is the one taken, among others that agree with dosbox.conf.
  void droppedScriptIsTheOneTaken() {
    const fs::path folder = SaveFolder(Here() / "game", "full");
    WriteFile(folder / "other.gpe", Fixture("output/golden/full/keen.gpe"));
    for (const char* script : {"other.gpe", "keen.gpe"}) {
      Answering({}, [&] { QVERIFY(Drop(Window(), {Url(folder / script)}).dropped); });
      QCOMPARE(GameNameField()->text(), QLatin1String(script));
    }
  }

  // Only one local folder or file is taken, and always as a copy: the source must not delete
  // what it took for moved.
  void dropTakesOneLocalPathAsACopy_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("action");
    const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("folder") << "folder" << all << true << int(Qt::CopyAction);
    QTest::newRow("only a link offered")
        << "folder" << int(Qt::LinkAction | Qt::MoveAction) << true << int(Qt::LinkAction);
    QTest::newRow("only a move offered") << "folder" << int(Qt::MoveAction) << false << 0;
    QTest::newRow("two folders") << "two" << all << false << 0;
    QTest::newRow("a web address") << "web" << all << false << 0;
    QTest::newRow("a missing file") << "missing" << all << false << 0;
  }
  void dropTakesOneLocalPathAsACopy() {
    QFETCH(QString, what);
    QFETCH(int, offered);
    QFETCH(bool, taken);
    QFETCH(int, action);
    const fs::path folder = SaveFolder(Here() / "game", "full");
    QList<QUrl> urls{Url(folder)};
    if (what == QLatin1String("two")) urls << Url(Here());
    if (what == QLatin1String("web")) urls = {QUrl(QStringLiteral("https://example.org/game/"))};
    if (what == QLatin1String("missing")) urls = {Url(folder / "gone.gpe")};
    QWidget* const targets[] = {Window(), GameDirField()};
    for (QWidget* target : targets) {
      GameExeField()->clear();
      DropSeen seen;
      Answering({}, [&] { seen = Drop(target, urls, Qt::DropActions(offered)); },
                {QMessageBox::Discard});
      // What is not taken, a text field may still take as text, as it always did.
      if (taken || target == Window()) {
        QCOMPARE(seen.entered, taken);
        QCOMPARE(seen.dropped, taken);
      }
      if (taken) QCOMPARE(seen.action, Qt::DropAction(action));
      QCOMPARE(GameExeField()->text(), taken ? QStringLiteral("KEEN4E.EXE") : QString());
    }
    QCOMPARE(Names(folder), kSavedNames);
  }

  // Closing asks only where the settings differ from the ones last opened or saved: a change
  // undone by hand asks nothing. Save saves as Ctrl+S does, and a save that fails or is
  // cancelled keeps the window open.
  void closingAsksOverChangesOnly_data() {
    QTest::addColumn<QString>("change");  // "doom.gpe" typed into Game Name; "undone": typed
                                          // and erased; "refused": CPU Cycles none of its items
    QTest::addColumn<int>("answer");      // 0: no question may come
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("untouched") << "" << 0 << true << false;
    QTest::newRow("changed and undone") << "undone" << 0 << true << false;
    QTest::newRow("Save") << "doom.gpe" << int(QMessageBox::Save) << true << true;
    QTest::newRow("Discard") << "doom.gpe" << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Cancel") << "doom.gpe" << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Save refused") << "refused" << int(QMessageBox::Save) << false << false;
  }
  void closingAsksOverChangesOnly() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const fs::path folder = Here() / "doom";
    fs::create_directory(folder);
    RestartMainWindow({"orvandel", Path(folder)});
    QCOMPARE(Title(), TitleOf(folder));
    if (change == QLatin1String("undone")) {
      QTest::keyClicks(GameNameField(), "x");
      QCOMPARE(Title(), TitleOf(folder) + "*");
      QTest::keyClick(GameNameField(), Qt::Key_Backspace);
    } else if (!change.isEmpty()) {
      QTest::keyClicks(GameNameField(), "doom.gpe");
      if (change == QLatin1String("refused")) QTest::keyClicks(CyclesList(), "0");  // no item
    }
    QCOMPARE(Title(), TitleOf(folder) + (answer ? "*" : ""));
    bool wasClosed = false;
    const std::vector<Modal> modals = Answering({}, [&] { wasClosed = Window()->close(); },
                                                {static_cast<QMessageBox::StandardButton>(answer)});
    QCOMPARE(wasClosed, closed);
    QCOMPARE(Window()->isVisible(), !closed);
    if (!answer) {
      QCOMPARE(modals.size(), std::size_t(0));
      return;
    }
    QCOMPARE(modals.at(0).text, QStringLiteral("Save the changes to doom before closing?"));
    QCOMPARE(modals[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(modals[0].icon, QMessageBox::Question);
    // A refused save is its error box, after the question.
    QCOMPARE(modals.size(), std::size_t(change == QLatin1String("refused") ? 2 : 1));
    QCOMPARE(fs::exists(folder / "doom.gpe"), saved);
    if (saved)
      QCOMPARE(Names(folder), (std::set<std::string>{"dosbox.conf", "doom.gpe", "mapper.txt"}));
    QCOMPARE(Title(), TitleOf(folder) + (saved ? "" : "*"));
  }

  // Opening over changes asks first, naming what replaces them: Cancel keeps the window as it
  // was, Save writes the changes where they belong before the other folder opens.
  void openingOverChangesAsksFirst() {
    const fs::path doom = Here() / "doom";
    fs::create_directory(doom);
    const fs::path keen = SaveFolder(Here() / "keen", "full");
    RestartMainWindow({"orvandel", Path(doom)});
    QTest::keyClicks(GameNameField(), "doom.gpe");
    const QStringList changed = Shown();
    std::vector<Modal> modals =
        Answering({}, [&] { QVERIFY(Drop(Window(), {Url(keen)}).dropped); }, {QMessageBox::Cancel});
    QCOMPARE(modals.size(), std::size_t(1));
    QCOMPARE(modals[0].text, "Save the changes to doom before opening " + Path(keen) + "?");
    QCOMPARE(Shown(), changed);
    QCOMPARE(Title(), TitleOf(doom) + "*");

    modals = Answering({Path(keen)}, [&] { Press(Qt::CTRL | Qt::Key_O); }, {QMessageBox::Save});
    QCOMPARE(modals.size(), std::size_t(2));
    QVERIFY(modals[0].chooser);
    QCOMPARE(modals[1].text, "Save the changes to doom before opening " + Path(keen) + "?");
    QCOMPARE(Names(doom), (std::set<std::string>{"dosbox.conf", "doom.gpe", "mapper.txt"}));
    QCOMPARE(Shown(), kFullShown);
    QCOMPARE(Title(), TitleOf(keen));
  }

  // Save In onto a folder that holds another game's save asks, naming that game; onto this
  // game's own save it saves as Ctrl+S does.
  void saveInAsksBeforeReplacingAnotherGame_data() {
    QTest::addColumn<QString>("name");      // Game Name in the window
    QTest::addColumn<bool>("script");       // the folder's save has its launch script
    QTest::addColumn<QString>("question");  // @ for the folder; empty: none
    QTest::newRow("another game's script")
        << "doom.gpe" << true
        << "@ holds the save of keen.gpe. Replace its dosbox.conf and mapper.txt with doom's?";
    QTest::newRow("its own save") << "keen.gpe" << true << "";
    QTest::newRow("no script, another game's program")
        << "doom.gpe" << false
        << "@ holds the save of KEEN4E.EXE. Replace its dosbox.conf and mapper.txt with doom's?";
  }
  void saveInAsksBeforeReplacingAnotherGame() {
    QFETCH(QString, name);
    QFETCH(bool, script);
    QFETCH(QString, question);
    const fs::path keen = SaveFolder(Here() / "keen", "full");
    if (!script) fs::remove(keen / "keen.gpe");
    const std::string keensConfig = ReadFile(keen / "dosbox.conf");
    GameNameField()->setText(name);
    for (int answer : {int(QMessageBox::Cancel), int(QMessageBox::Yes)}) {
      const std::vector<Modal> modals =
          Answering({Path(keen)}, [&] { Press(Qt::CTRL | Qt::SHIFT | Qt::Key_S); },
                    {static_cast<QMessageBox::StandardButton>(answer)});
      QVERIFY(modals.at(0).chooser);
      if (question.isEmpty()) {
        QCOMPARE(modals.size(), std::size_t(1));
        break;
      }
      QCOMPARE(modals.size(), std::size_t(2));
      QCOMPARE(modals[1].text, QString(question).replace('@', Path(keen)));
      QStringList captions = modals[1].captions;
      captions.sort();
      QCOMPARE(captions, (QStringList{"Cancel", "Replace"}));
      const bool replaced = answer == QMessageBox::Yes;
      QCOMPARE(ReadFile(keen / "dosbox.conf") == keensConfig, !replaced);
      QCOMPARE(fs::exists(keen / "doom.gpe"), replaced);
      QCOMPARE(Title(), replaced ? TitleOf(keen) : QStringLiteral("Orvandel - *"));
    }
    if (!question.isEmpty()) {
      QCOMPARE(ReadFile(keen / "dosbox.conf"), Fixture("output/golden/fresh/dosbox.conf"));
    }
  }

  // Started without FOLDER, from the shell or the menu, in a folder that holds a save, the window
  // shows that save as FOLDER "." would, and saves it again without a question.
  void startWithoutFolderOpensTheSaveThere() {
    for (const char* start : {"", "--from-menu"}) {
      QStringList arguments{"orvandel"};
      if (*start) arguments << start;
      RestartMainWindow(arguments);
      QCOMPARE(Title(), QStringLiteral("Orvandel - "));  // nothing there: fresh, as before
      SaveFolder(Here(), "full");
      RestartMainWindow(arguments);
      QCOMPARE(Shown(), kFullShown);
      QCOMPARE(Title(), TitleOf(Here()));
      fs::remove(Here() / "mapper.txt");
      QCOMPARE(Answering({}, [&] { Press(Qt::CTRL | Qt::Key_S); }).size(), std::size_t(0));
      for (const std::string& name : kSavedNames) {
        QCOMPARE(ReadFile(name), Fixture("output/golden/full/" + name));
        fs::remove(name);
      }
    }
  }

  // A save (Ctrl+S, or the Save closing offers) into a folder holding a save this window did not
  // open asks first, naming that game; Cancel leaves its files as they were.
  void saveAsksBeforeReplacingASaveItDidNotOpen_data() {
    QTest::addColumn<QString>("start");  // "fresh": a start in an empty folder; "full": Ctrl+O
    QTest::addColumn<QString>("since");  // what another program wrote there after the start
    QTest::addColumn<QString>("save");   // "Ctrl+S", "closing"
    QTest::addColumn<bool>("asks");
    QTest::newRow("fresh, a save written since") << "fresh"
                                                 << "save"
                                                 << "Ctrl+S" << true;
    QTest::newRow("fresh, closing") << "fresh"
                                    << "save"
                                    << "closing" << true;
    QTest::newRow("opened, its dosbox.conf written since") << "full"
                                                           << "dosbox.conf"
                                                           << "Ctrl+S" << true;
    QTest::newRow("opened, closing") << "full"
                                     << "dosbox.conf"
                                     << "closing" << true;
    QTest::newRow("opened, nothing since") << "full"
                                           << ""
                                           << "Ctrl+S" << false;
    QTest::newRow("fresh, its own save again") << "fresh"
                                               << "own"
                                               << "Ctrl+S" << false;
  }
  void saveAsksBeforeReplacingASaveItDidNotOpen() {
    QFETCH(QString, start);
    QFETCH(QString, since);
    QFETCH(QString, save);
    QFETCH(bool, asks);
    const fs::path folder = Here() / "keen";
    fs::create_directory(folder);
    if (start == QLatin1String("fresh")) {
      RestartMainWindow({"orvandel", Path(folder)});
    } else {  // opened by Ctrl+O
      SaveFolder(folder, "full");
      Answering({Path(folder)}, [&] { Press(Qt::CTRL | Qt::Key_O); });
      QCOMPARE(Shown(), kFullShown);
    }
    GameNameField()->setText(QStringLiteral("doom.gpe"));
    if (since == QLatin1String("save")) SaveFolder(folder, "full");
    if (since == QLatin1String("dosbox.conf")) {
      WriteFile(folder / "dosbox.conf", Fixture("output/golden/fresh/dosbox.conf"));
    }
    if (since == QLatin1String("own")) {
      QCOMPARE(Answering({}, [&] { Press(Qt::CTRL | Qt::Key_S); }).size(), std::size_t(0));
    }
    const std::string before = ReadFile(folder / "dosbox.conf");
    const auto act = [&] {
      if (save == QLatin1String("closing")) {
        Window()->close();
      } else {
        Press(Qt::CTRL | Qt::Key_S);
      }
    };
    const auto answers = [&](QMessageBox::StandardButton answer) {
      QList<QMessageBox::StandardButton> list{answer};
      if (save == QLatin1String("closing")) list.prepend(QMessageBox::Save);
      return list;
    };
    const std::size_t asked = save == QLatin1String("closing") ? 1 : 0;
    const QString question = Path(folder) +
                             " holds the save of keen.gpe, which this window did not open. "
                             "Replace it?";
    if (asks) {
      std::vector<Modal> modals = Answering({}, act, answers(QMessageBox::Cancel));
      QCOMPARE(modals.size(), asked + 1);
      QCOMPARE(modals[asked].text, question);
      QStringList captions = modals[asked].captions;
      captions.sort();
      QCOMPARE(captions, (QStringList{"Cancel", "Replace"}));
      QCOMPARE(modals[asked].defaultCaption, QStringLiteral("Cancel"));
      QCOMPARE(ReadFile(folder / "dosbox.conf"), before);
      QVERIFY(!fs::exists(folder / "doom.gpe"));
      QVERIFY(Window()->isVisible() || !QGuiApplication::primaryScreen());
      QCOMPARE(Title(), TitleOf(folder) + "*");
      modals = Answering({}, act, answers(QMessageBox::Yes));
      QCOMPARE(modals.size(), asked + 1);
    } else {
      QCOMPARE(Answering({}, act).size(), std::size_t(0));
    }
    QCOMPARE(ReadFile(folder / "dosbox.conf"),
             Fixture("output/golden/" + start.toStdString() + "/dosbox.conf"));
    QVERIFY(fs::exists(folder / "doom.gpe"));
  }

  // Copy to Card saves first: where that save's question is cancelled, nothing is copied, even
  // from a window without changes, whose settings are not the folder's save.
  void copyToCardStopsWhereTheSaveIsDeclined() {
    const fs::path folder = Here() / "keen";
    fs::create_directory(folder);
    RestartMainWindow({"orvandel", Path(folder)});
    SaveFolder(folder, "full");  // another program's save, since the start
    const std::vector<Modal> modals =
        Answering({}, [&] { Press(Qt::CTRL | Qt::SHIFT | Qt::Key_C); }, {QMessageBox::Cancel});
    QCOMPARE(modals.size(), std::size_t(1));
    QCOMPARE(modals[0].text, Path(folder) +
                                 " holds the save of keen.gpe, which this window did not open. "
                                 "Replace it?");
  }

  // A folder of a game's files without a save, however opened, proposes the settings from its
  // name and its programs, unsaved: the window is marked changed, and one box says so.
  void folderOfFilesProposesTheSettings_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("dosBoxDir");  // last saved with; empty: none kept
    QTest::newRow("FOLDER") << "FOLDER"
                            << "";
    QTest::newRow("Ctrl+O") << "Ctrl+O"
                            << "emu/dosbox";
    QTest::newRow("dropped") << "drop"
                             << "";
    QTest::newRow("started in it") << "here"
                                   << "emu/dosbox";
  }
  void folderOfFilesProposesTheSettings() {
    QFETCH(QString, open);
    QFETCH(QString, dosBoxDir);
    if (dosBoxDir.isEmpty()) {
      orvandel::ui::Remember(orvandel::ui::Kept::LastDosBoxDir, {});
    } else {
      DosBoxDirField()->setText(dosBoxDir);
      GameNameField()->setText("other.gpe");
      Press(Qt::CTRL | Qt::Key_S);
    }
    const fs::path folder = Here() / "Keen4";
    fs::create_directories(folder / "SAVES");
    for (const char* file : {"KEEN4E.EXE", "INSTALL.EXE", "CATALOG.EXE", "EGAGRAPH.CK4"}) {
      WriteFile(folder / file, "MZ");
    }
    const std::set<std::string> files = Names(folder);
    const std::vector<Modal> modals = Answering({Path(folder)},
                                                [&] {
                                                  if (open == QLatin1String("FOLDER")) {
                                                    RestartMainWindow({"orvandel", Path(folder)});
                                                  } else if (open == QLatin1String("here")) {
                                                    fs::current_path(folder);
                                                    RestartMainWindow({"orvandel"});
                                                  } else if (open == QLatin1String("Ctrl+O")) {
                                                    Press(Qt::CTRL | Qt::Key_O);
                                                  } else {
                                                    QVERIFY(Drop(Window(), {Url(folder)}).dropped);
                                                  }
                                                },
                                                {QMessageBox::Discard});
    QCOMPARE(modals.back().text, QStringLiteral("Proposed from the folder's files: KEEN4E.EXE of "
                                                "3 programs. Check them before saving."));
    QStringList shown = Shown().first(4);
    QCOMPARE(shown, (QStringList{"Game Name=keen4.gpe",
                                 "DosBox Directory=" +
                                     (dosBoxDir.isEmpty() ? QStringLiteral("dosbox") : dosBoxDir),
                                 "Game Directory=games/Keen4", "Game Executable=KEEN4E.EXE"}));
    QCOMPARE(Title(), TitleOf(folder) + "*");
    QCOMPARE(Names(folder), files);
  }

  // Of several programs none of which the folder's name matches, none is picked: Game
  // Executable's completion offers them all, installers last.
  void programsNoneMatchesAreOffered() {
    const fs::path folder = Here() / "game";
    fs::create_directory(folder);
    for (const char* file : {"setup.exe", "PLAY.BAT", "run.com"}) WriteFile(folder / file, "");
    const std::vector<Modal> modals = Answering({}, [&] {
      RestartMainWindow({"orvandel", Path(folder)});
    });
    QCOMPARE(modals.size(), std::size_t(1));
    QCOMPARE(modals[0].text, QStringLiteral("Proposed from the folder's files: no program picked "
                                            "of 3 programs; Game Executable's list offers them. "
                                            "Check them before saving."));
    QCOMPARE(GameExeField()->text(), QString());
    QCompleter* completer = GameExeField()->completer();
    QVERIFY(completer);
    GameExeField()->setFocus();
    QTest::keyClicks(GameExeField(), "r");
    QCOMPARE(completer->completionCount(), 1);
    QCOMPARE(completer->currentCompletion(), QStringLiteral("RUN.COM"));
    QStringList offered;
    completer->setCompletionPrefix({});
    for (int row = 0; completer->setCurrentRow(row); ++row)
      offered << completer->currentCompletion();
    QCOMPARE(offered, (QStringList{"PLAY.BAT", "RUN.COM", "SETUP.EXE"}));
    // A save opened later offers nothing.
    SaveFolder(Here() / "keen", "full");
    Answering({Path(Here() / "keen")}, [&] { Press(Qt::CTRL | Qt::Key_O); },
              {QMessageBox::Discard});
    QCOMPARE(completer->completionModel()->rowCount(), 0);
  }

  // A game's archive, chosen by New Game from Archive or dropped, unpacks into the folder
  // chosen, which then opens with its program proposed; a refused one changes nothing.
  void archiveUnpacksAndOpensWithItsProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("New Game from Archive") << "menu";
    QTest::newRow("dropped") << "drop";
  }
  void archiveUnpacksAndOpensWithItsProgram() {
    QFETCH(QString, how);
    const HomeAt home(Here() / "home");
    orvandel::ui::Remember(orvandel::ui::Kept::LastDosBoxDir, {});
    const auto zip = [&](const fs::path& out, const std::vector<std::string>& entries) {
      std::vector<std::string> argv{"python3", ORVANDEL_TEST_SOURCE_DIR "/unpack/make_archive.py",
                                    "zip", out.string()};
      argv.insert(argv.end(), entries.begin(), entries.end());
      QCOMPARE(RunProgram(argv, Here(), {}, Here() / "zip.log"), 0);
    };
    zip(Here() / "keen4.zip", {"keen4/KEEN4E.EXE=MZ", "keen4/INSTALL.EXE=MZ",
                               "keen4/GAMEDATA/LEVEL1.CK4=" + std::string(1500, 'l')});
    zip(Here() / "evil.zip", {"../EVIL.BAT=x"});
    const fs::path folder = Here() / "home/gp2x/keen4";
    const auto unpack = [&](const fs::path& archive, const fs::path& into) {
      if (how == QLatin1String("menu")) {
        return Answering({Path(archive), Path(into)},
                         [&] { Press(Qt::CTRL | Qt::SHIFT | Qt::Key_N); });
      }
      return Answering({Path(into)}, [&] { QVERIFY(Drop(Window(), {Url(archive)}).dropped); });
    };
    const QStringList fresh = Shown();
    std::vector<Modal> modals = unpack(Here() / "evil.zip", Here() / "home/gp2x/evil");
    QCOMPARE(modals.back().text, QStringLiteral("Cannot unpack evil.zip."));
    QCOMPARE(modals.back().informative,
             QStringLiteral("../EVIL.BAT leads out of the folder it would be unpacked into."));
    QCOMPARE(Shown(), fresh);
    QVERIFY(!fs::exists(Here() / "home/gp2x/evil"));
    QVERIFY(!fs::exists(Here() / "home/EVIL.BAT"));

    modals = unpack(Here() / "keen4.zip", folder);
    const std::size_t chosen = how == QLatin1String("menu") ? 2 : 1;
    QCOMPARE(modals.size(), chosen + 2);
    QVERIFY(modals[chosen - 1].chooser);
    QCOMPARE(modals[chosen].text, QStringLiteral("Unpacked 3 files (1.5 kB) into ~/gp2x/keen4; its "
                                                 "program is KEEN4E.EXE."));
    QCOMPARE(modals[chosen + 1].text, QStringLiteral("Proposed from the folder's files: KEEN4E.EXE "
                                                     "of 2 programs. Check them before saving."));
    QCOMPARE(Shown().first(4),
             (QStringList{"Game Name=keen4.gpe", "DosBox Directory=dosbox",
                          "Game Directory=games/keen4", "Game Executable=KEEN4E.EXE"}));
    QCOMPARE(Title(), QStringLiteral("Orvandel - ~/gp2x/keen4*"));
    QCOMPARE(Names(folder), (std::set<std::string>{"GAMEDATA", "INSTALL.EXE", "KEEN4E.EXE"}));
    QCOMPARE(ReadFile(folder / "GAMEDATA/LEVEL1.CK4"), std::string(1500, 'l'));
    QCOMPARE(Names(Here() / "home/gp2x"), std::set<std::string>{"keen4"});
  }

  // Cancel in the unpack's progress dialog stops it: no folder, no box, the window as it was;
  // while it runs the window takes no input.
  void unpackCancelledLeavesNothing() {
    const HomeAt home(Here() / "home");
    const fs::path archive = Here() / "big.tar.gz";
    WriteFile(Here() / "big", std::string(std::size_t(100) << 20, '\0'));
    QCOMPARE(RunProgram({"python3", ORVANDEL_TEST_SOURCE_DIR "/unpack/make_archive.py", "tar.gz",
                         archive.string(), "GAME.EXE=MZ", "BIG.DAT@" + (Here() / "big").string()},
                        Here(), {}, Here() / "tar.log"),
             0);
    const fs::path folder = Here() / "home/gp2x/big";
    const QStringList before = Shown();
    QTimer cancel;
    QString title;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      auto* progress = Window()->findChild<QProgressDialog*>(QStringLiteral("UnpackProgress"));
      if (!progress) return;
      title = progress->windowTitle();
      // The window takes nothing meanwhile: no chooser of Ctrl+O.
      Press(Qt::CTRL | Qt::Key_O);
      progress->findChild<QPushButton*>()->click();
      cancel.stop();
    });
    std::vector<Modal> modals = Answering({Path(folder)}, [&] {
      cancel.start(0);
      QVERIFY(Drop(Window(), {Url(archive)}).dropped);
    });
    QCOMPARE(title, QStringLiteral("Unpacking"));
    QCOMPARE(std::count_if(modals.begin(), modals.end(), [](const Modal& m) { return m.chooser; }),
             1);
    for (const Modal& modal : modals)
      QVERIFY2(modal.chooser || modal.title == title, qPrintable(modal.text));
    QCOMPARE(Shown(), before);
    QVERIFY(!fs::exists(Here() / "home/gp2x") || Names(Here() / "home/gp2x").empty());
  }

  // From the menu a refusal of the command line is a box with its words, over a fresh window;
  // a file given opens its folder; the first F5 asks for the folder as the first save does.
  void menuStartShowsRefusalsAndOpensAFilesFolder() {
    const QStringList fresh = Shown();
    const HomeAt home(Here() / "home");
    fs::create_directory(Here() / "home");
    const struct {
      QStringList arguments;
      QString text;
    } refused[] = {
        {{"orvandel", "--from-menu", Path(Here() / "missing")},
         "cannot open '" + Path(Here() / "missing") + "': No such file or directory"},
        {{"orvandel", "--from-menu", "a", "b"},
         "one FOLDER at most, not 2. Try 'orvandel --help'."},
    };
    for (const auto& [arguments, text] : refused) {
      const std::vector<Modal> modals = Answering({}, [&] { RestartMainWindow(arguments); });
      QCOMPARE(modals.size(), std::size_t(1));
      QCOMPARE(modals[0].text, text);
      QCOMPARE(modals[0].icon, QMessageBox::Critical);
      QCOMPARE(Title(), QStringLiteral("Orvandel - "));
      QCOMPARE(Shown(), fresh);
    }

    const fs::path keen = SaveFolder(Here() / "keen", "full");
    RestartMainWindow({"orvandel", "--from-menu", Path(keen / "dosbox.conf")});
    QCOMPARE(Title(), TitleOf(keen));
    QCOMPARE(Shown(), kFullShown);

    // No DOSBox: the try, once its folder is chosen, stops at its first check.
    const EnvironmentGuard noDosBox({{"ORVANDEL_DOSBOX", (Here() / "no-dosbox").string()}});
    fs::current_path(Here() / "home");  // where the desktop starts a menu entry
    RestartMainWindow({"orvandel", "--from-menu"});
    std::vector<Modal> modals = Answering({""}, [&] { Press(Qt::Key_F5); });
    QCOMPARE(modals.size(), std::size_t(1));
    QVERIFY(modals[0].chooser);
    QCOMPARE(modals[0].title, QStringLiteral("Try on This Computer"));
    QCOMPARE(modals[0].start, Path(Here() / "home"));
    QCOMPARE(Title(), QStringLiteral("Orvandel - "));
    modals = Answering({Path(keen)}, [&] { Press(Qt::Key_F5); });
    QCOMPARE(modals.size(), std::size_t(2));
    QCOMPARE(Title(), TitleOf(keen));
    QVERIFY2(modals[1].text.contains("DOSBox"), qPrintable(modals[1].text));
  }

  // FOLDER opens before the window is built and is listed while it is: a listing that fails
  // then (a damaged card answers EIO) refuses the start as an unreadable folder does, on a
  // start from the shell with the current directory where it was, from the menu as a fresh
  // start that says why.
  void folderListingThatFailsLateRefusesTheStart() {
    const fs::path keen = SaveFolder(Here() / "keen", "full");
    const QString refusal = "cannot open '" + Path(keen) + "': Input/output error";
    const int status = RunInChild([&] {
      const QString before = QDir::currentPath();
      if (!RefuseSystemCall(SYS_getdents64, EIO)) return 99;
      orvandel::ui::StartPreparation shell(
          orvandel::ui::ParseCommandLine({"orvandel", Path(keen)}));
      if (!shell.RefusedAtOnce().isEmpty()) return 1;
      orvandel::ui::WindowStart start;
      if (shell.Finish(start) != "orvandel: " + refusal + "\n") return 2;
      if (QDir::currentPath() != before) return 3;
      orvandel::ui::StartPreparation menu(
          orvandel::ui::ParseCommandLine({"orvandel", "--from-menu", Path(keen)}));
      if (!menu.RefusedAtOnce().isEmpty() || !menu.Finish(start).isEmpty()) return 4;
      if (start.refusal != refusal || start.opened || !start.folder.AsksFirst()) return 5;
      return QDir::currentPath() == before ? 0 : 6;
    });
    if (status == 99) QSKIP("system calls cannot be filtered here");
    QCOMPARE(status, 0);
  }

  // Whatever the reading on its thread raises refuses the start as an unreadable folder does,
  // never an abort: from the shell one line with the current directory where it was, from the
  // menu a fresh start that says why.
  void readingThatRaisesRefusesTheStart() {
    using Reader = orvandel::ui::StartPreparation::Reader;
    const fs::path keen = SaveFolder(Here() / "keen", "full");
    const struct {
      Reader reader;
      const char* reason;
    } rows[] = {
        {[](orvandel::ReadableFolder, const std::string&) -> orvandel::LoadedGameConfig {
           throw std::runtime_error("the card went away");
         },
         "the card went away"},
        {[](orvandel::ReadableFolder, const std::string&) -> orvandel::LoadedGameConfig {
           throw std::bad_alloc();
         },
         "Cannot allocate memory"},
        {[](orvandel::ReadableFolder, const std::string&) -> orvandel::LoadedGameConfig {
           throw 7;
         },
         "Unexpected error"},
    };
    const QString before = QDir::currentPath();
    for (const auto& [reader, reason] : rows) {
      const QString refusal = "cannot open '" + Path(keen) + "': " + reason;
      orvandel::ui::StartPreparation shell(orvandel::ui::ParseCommandLine({"orvandel", Path(keen)}),
                                           std::launch::async, reader);
      QVERIFY(shell.RefusedAtOnce().isEmpty());
      orvandel::ui::WindowStart start;
      QCOMPARE(shell.Finish(start), "orvandel: " + refusal + "\n");
      QCOMPARE(QDir::currentPath(), before);
      orvandel::ui::StartPreparation menu(
          orvandel::ui::ParseCommandLine({"orvandel", "--from-menu", Path(keen)}),
          std::launch::async, reader);
      QVERIFY(menu.RefusedAtOnce().isEmpty());
      QVERIFY(menu.Finish(start).isEmpty());
      QCOMPARE(start.refusal, refusal);
      QVERIFY(!start.opened);
      QVERIFY(start.folder.AsksFirst());
      QCOMPARE(QDir::currentPath(), before);
    }
  }

  // A folder this user may not write (a write-protected card, another user's save) opens from
  // the command line and by Ctrl+O, and is tried; Ctrl+S there says it cannot be written and
  // offers Save In. Run as an ordinary user, whom the permission bits bind.
  void readOnlyFolderOpensTriesAndSavesElsewhere() {
    const fs::path keen = SaveFolder(Here() / "keen", "full");
    WriteFile(keen / "KEEN4E.EXE", "MZ");
    const fs::path dosBox = Here() / "dosbox";
    WriteFile(dosBox, "#!/bin/sh\nexit 0\n");
    const fs::path elsewhere = Here() / "elsewhere";
    fs::create_directory(elsewhere);
    const auto readable = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& path : {Here(), dosBox}) fs::permissions(path, readable);
    fs::permissions(keen, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    fs::permissions(elsewhere, fs::perms::all);
    const EnvironmentGuard stub({{"ORVANDEL_DOSBOX", dosBox.string()}});
    const int status = RunInChild(
        [&] {
          if (Answering({Path(keen)}, [&] { Press(Qt::CTRL | Qt::Key_O); }).size() != 1) return 1;
          if (Title() != TitleOf(keen) || Shown() != kFullShown) return 2;
          // The command line's start, on this window: a new one would load its font after the
          // fork, which may wait on a lock of a thread the child does not have.
          orvandel::ui::WindowStart start;
          if (!orvandel::ui::PrepareStart(orvandel::ui::ParseCommandLine({"orvandel", Path(keen)}),
                                          start)
                   .isEmpty()) {
            return 3;
          }
          FillOtherwise(false);
          Window()->Start(std::move(start));
          if (Title() != TitleOf(keen) || Shown() != kFullShown) return 4;
          if (!Answering({}, [&] { Press(Qt::Key_F5); }).empty()) return 5;
          if (!QTest::qWaitFor([&] { return !Window()->Try().Running(); }, 20000)) return 6;
          const std::vector<Modal> modals = Answering(
              {Path(elsewhere)}, [&] { Press(Qt::CTRL | Qt::Key_S); }, {QMessageBox::Save});
          if (modals.size() != 2 || !modals[1].chooser) return 7;
          if (modals[0].text != "Cannot save in " + Path(keen) + ": Permission denied.") return 8;
          if (!modals[0].captions.contains(QStringLiteral("Save In\u2026"))) return 9;
          if (Names(elsewhere) != kSavedNames || Title() != TitleOf(elsewhere)) return 10;
          for (const std::string& name : kSavedNames) {
            if (ReadFile(keen / name) != Fixture("output/golden/full/" + name)) return 11;
          }
          return 0;
        },
        true, 60);
    QCOMPARE(status, 0);
  }

  // Each chooser starts where it was last used for its purpose (Open and F5 choose a game's
  // folder alike), kept in the program's configuration across windows, else in ~/gp2x.
  void choosersStartWhereTheyWereLastUsedForTheirPurpose() {
    const fs::path home = Here() / "home";
    const HomeAt at(home);
    const fs::path gp2x = home / "gp2x";
    const fs::path doom = SaveFolder(gp2x / "doom", "full");
    const fs::path keen = gp2x / "keen";
    fs::create_directories(keen);
    const EnvironmentGuard noDosBox({{"ORVANDEL_DOSBOX", (Here() / "no-dosbox").string()}});
    RestartMainWindow({"orvandel", "--from-menu"});
    const auto startOf = [&](QKeyCombination keys, const QString& answer = {}) {
      const std::vector<Modal> modals =
          Answering({answer}, [&] { Press(keys); }, {QMessageBox::Discard});
      return modals.empty() || !modals[0].chooser ? QStringLiteral("no chooser") : modals[0].start;
    };
    const QKeyCombination open = Qt::CTRL | Qt::Key_O, saveIn = Qt::CTRL | Qt::SHIFT | Qt::Key_S;
    QCOMPARE(startOf(open, Path(doom)), Path(gp2x));
    QCOMPARE(startOf(saveIn, Path(keen)), Path(doom));  // none kept: the save folder
    QCOMPARE(startOf(open), Path(doom));

    fs::current_path(home);  // where the desktop starts a menu entry, not the last save folder
    RestartMainWindow({"orvandel", "--from-menu"});
    QCOMPARE(startOf(open), Path(doom));
    QCOMPARE(startOf(saveIn), Path(keen));
    QCOMPARE(startOf(Qt::Key_F5), Path(doom));
    const std::string kept =
        ReadFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "orvandel" / "orvandel.conf");
    for (const std::string& line : {"Open=" + doom.string(), "SaveIn=" + keen.string()}) {
      QVERIFY2(kept.find(line + "\n") != std::string::npos, kept.c_str());
    }
    // A kept folder that is gone is passed over.
    fs::remove_all(doom);
    QCOMPARE(startOf(open), Path(gp2x));
    fs::remove_all(gp2x);
    QCOMPARE(startOf(open), Path(home));
  }

  // The file list's size, type and date columns show their texts whole at the chooser's own
  // size: Qt's default width cut "582 bytes" to "582...tes".
  void choosersShowFileSizesWhole() {
    WriteFile(Here() / "notes.txt", std::string(582, 'n'));
    QString size;
    QList<int> short_;
    QTimer look;
    QElapsedTimer waited;
    waited.start();
    connect(&look, &QTimer::timeout, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
      QAbstractItemModel* model = view ? view->model() : nullptr;
      QModelIndex file;
      for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex name = model->index(row, 0, view->rootIndex());
        if (name.data().toString() == QLatin1String("notes.txt")) file = name;
      }
      if (!file.isValid() && waited.elapsed() < 10000) return;
      if (file.isValid()) {
        size = file.siblingAtColumn(1).data().toString();
        // The item's text and the margins the view's style paints beside it.
        const int margins =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int column = 1; column < model->columnCount(); ++column) {
          const QString text = file.siblingAtColumn(column).data().toString();
          if (view->columnWidth(column) < view->fontMetrics().horizontalAdvance(text) + margins) {
            short_ << column;
          }
        }
      }
      chooser->reject();
    });
    look.start(20);
    Press(Qt::CTRL | Qt::Key_O);
    QCOMPARE(size, QStringLiteral("582 bytes"));
    QCOMPARE(short_, QList<int>());
  }

  // The folder chooser's history is kept under the program's own name, not Qt's.
  void choosersKeepTheirHistoryUnderTheProgramsName() {
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path folder = SaveFolder(Here() / "game", "full");
    Answering({Path(folder)}, [&] { Press(Qt::CTRL | Qt::Key_O); });
    QVERIFY(!fs::exists(config / "QtProject.conf"));
    const std::string kept = ReadFile(config / "orvandel" / "QtProject.conf");
    QVERIFY2(kept.find("lastVisited=file://" + Here().string()) != std::string::npos, kept.c_str());
  }

  // A folder this user may not read: one message, and the window keeps what it showed, its
  // title and its save folder; the same for saving into a folder this user may not write.
  // Run as an ordinary user, whom the permission bits bind.
  void unreadableFolderChangesNothing() {
    const fs::path locked = SaveFolder(Here() / "locked", "full");
    fs::permissions(Here(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::none);
    const fs::path readOnly = Here() / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    QTest::keyClicks(GameNameField(), "keen.gpe");
    const QStringList before = Shown();
    const int status = RunInChild(
        [&] {
          std::vector<Modal> modals =
              Answering({}, [&] { Drop(Window(), {Url(locked)}); }, {QMessageBox::Discard});
          if (modals.size() != 2) return 1;
          if (modals[1].text != "Cannot open " + Path(locked) + ": Permission denied.") return 2;
          if (modals[1].icon != QMessageBox::Critical) return 3;
          // Discarded, but not replaced: the window still holds them, unsaved.
          if (Shown() != before || Title() != QStringLiteral("Orvandel - *")) return 4;
          if (QDir::currentPath() != Path(Here())) return 5;
          // Nor is a folder this user may not write taken for saving.
          modals = Answering({Path(readOnly)}, [&] { Press(Qt::CTRL | Qt::SHIFT | Qt::Key_S); });
          if (modals.size() != 2 || !modals[0].chooser) return 6;
          if (modals[1].text != "Cannot save in " + Path(readOnly) + ": Permission denied.")
            return 7;
          if (Title() != QStringLiteral("Orvandel - *") || !Names(readOnly).empty()) return 8;
          return 0;
        },
        true, 60);
    QCOMPARE(status, 0);
  }
};

int main(int argc, char** argv) {
  // The choosers keep their history in the configuration folder: the test's own.
  const orvandel::test::ScratchDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  orvandel::ui::Application application(argc, argv);
  OpenSaveTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "OpenSaveTest.moc"
