// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window offscreen: typing, clicking, the pad buttons' keyboard window
// and the error box, and reads back what the save wrote.
#include <sys/resource.h>
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "WindowDriver.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/layout/ControlIndex.h"
#include "ui/main_window/MainWindow.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/main_window/PadPicture.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/SpeedButton.h"

using orvandel::Field;
using orvandel::PadButton;
using orvandel::ui::KeyboardWindow;
using namespace orvandel::test;

// Each private slot is a Qt Test function run against a main window opened just before it and
// closed just after it, and a slot ending in _data feeds rows to the slot of the same name. A test
// works the controls through the helpers of WindowDriver, saves, and then reads dosbox.conf, the
// launch script and mapper.txt back from the current directory, line by line or against golden
// files. Modal windows are answered by a callback handed over before the click that opens them,
// through Bind, PressAndCatchBox or ModalWatch. A save writes its files in a fixed order,
// configuration, script, mapper, and many checks rest on that: a present mapper.txt shows that the
// save got to its end.
class MainWindowTest : public QObject, protected WindowDriver {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again before each data row, so no row sees
  // what an earlier one typed.
  void init() { OpenMainWindow(); }
  void cleanup() { CloseMainWindow(); }

  // The shortest complete use: texts typed, one list, one flag and one binding set, then a save.
  // It checks a few telling lines of each file; everySettingReachesTheFiles compares whole files.
  void typicalRoadWritesTheThreeFiles() {
    TypeKeensTexts();
    QTest::keyClicks(RamList(), "4");
    QTest::mouseClick(FlagBox(Field::SoundBlaster), Qt::LeftButton);
    // The callback runs while the keyboard window is open. It must close that window itself, here
    // by picking a key and pressing the use button. A failed QVERIFY in it returns from the
    // callback, not from the test.
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(BindingField(PadButton::A)->text(), QStringLiteral("key_space"));

    Save();
    const QStringList config = Lines("dosbox.conf");
    QCOMPARE(config.size(), 50);
    QCOMPARE(config[7], QStringLiteral("memsize=4"));
    QCOMPARE(config[47], QStringLiteral("mount C \"/mnt/sd/dosbox/games/keen\""));
    const QStringList script = Lines("keen.gpe");
    QCOMPARE(script.size(), 7);
    QCOMPARE(script[1], QStringLiteral("DIRROOT=/mnt/sd/dosbox"));
    const QStringList mapper = Lines("mapper.txt");
    QCOMPARE(mapper.size(), 14);
    QCOMPARE(mapper[6], QStringLiteral("key_space \"key 109\""));
  }

  // In a row, pick is the list index expected after typing, with -1 for no item picked, and
  // selected is the part of the text that completion added and left selected.
  void listsCompleteAndPick_data() {
    QTest::addColumn<Field>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("saved");  // the line written, or the error box that refuses
    const QString cyclesRefused =
        QStringLiteral("CPU Cycles must be one of the values in its list.");
    // The typed "2" completes to the first item that starts with it, 2000 at index 5. The added
    // "000" is selected, so that the next key replaces it.
    QTest::newRow("2 picks 2000") << Field::Cycles << "2" << false << 5 << "2000"
                                  << "000"
                                  << "cycles=2000";
    // The second "2" overwrites the selected "000" of the row above and gives "22", which
    // completes to 2200 at index 6.
    QTest::newRow("22 picks 2200") << Field::Cycles << "22" << false << 6 << "2200"
                                   << "00"
                                   << "cycles=2200";
    // A text that no item starts with stays as typed, with nothing selected and no item picked,
    // and the save then refuses it.
    QTest::newRow("3000 is refused") << Field::Cycles << "3000" << false << -1 << "3000"
                                     << "" << cyclesRefused;
    QTest::newRow("1 picks the top item") << Field::Cycles << "1" << false << 0 << "1000"
                                          << "000"
                                          << "cycles=1000";
    // Backspace removes just the selected "000". The "2" left over must not be completed again at
    // once, or the user could never delete a completion.
    QTest::newRow("backspace clears the pick") << Field::Cycles << "2" << true << -1 << "2"
                                               << "" << cyclesRefused;
    // No item starts with "3", so there is no completion and Backspace empties the field. Unlike a
    // leftover "2", an empty text is accepted and is saved as 1800.
    QTest::newRow("emptied text is the default") << Field::Cycles << "3" << true << -1 << ""
                                                 << ""
                                                 << "cycles=1800";
    // Matching ignores case, and the shown text takes the spelling of the item: 8 characters
    // typed, the remaining 4, "6Mhz", selected. The saved column is empty because this list is
    // checked through the window's settings and not in dosbox.conf.
    QTest::newRow("case ignored") << Field::Overclock << "cpu @ 26" << false << 5 << "CPU @ 266Mhz"
                                  << "6Mhz"
                                  << "";
    QTest::newRow("8 picks 8") << Field::Ram << "8" << false << 3 << "8"
                               << ""
                               << "memsize=8";
    QTest::newRow("16 is refused") << Field::Ram << "16" << false << -1 << "16"
                                   << ""
                                   << "Amount of RAM must be one of the values in its list.";
  }
  // Types into the list, checks pick, text and selection, then presses Return and saves. One
  // function serves both accepted and refused rows; the saved column decides which way it goes.
  void listsCompleteAndPick() {
    QFETCH(Field, list);
    QFETCH(QString, typed);
    QFETCH(bool, backspace);
    QFETCH(int, pick);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    QFETCH(QString, saved);
    auto* box = List(list);
    // Counted before any key is typed, for the comparison after Return: an editable QComboBox by
    // default adds the entered text as a new item on Return.
    const int items = box->count();
    QTest::keyClicks(box, typed);
    if (backspace) QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->currentIndex(), pick);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(box->lineEdit()->selectedText(), selected);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->count(), items);  // typed text is never added

    // Without a game name the save would fail at the launch script, as the "empty name" row of
    // errorBoxShowsTheSaveFailure_data shows, and hide what this row is about.
    QTest::keyClicks(GameNameField(), "x");
    // The final full stop tells the two kinds of row apart: the error messages end in one, while
    // lines such as "cycles=2000" and the empty text of the overclock row do not.
    if (saved.endsWith('.')) {
      // Refused before any file is opened, and the text stays for the user to mend.
      const auto refusal = PressAndCatchBox(SaveButton());
      QVERIFY(refusal);
      QCOMPARE(refusal->text, saved);
      // The list is checked before the first file is opened, so the working directory must still
      // have no entry at all.
      QVERIFY(QDir::current().isEmpty());
      QCOMPARE(box->currentText(), shown);
      return;
    }
    Save();
    // The overclock is checked in two forms: the index picked, 5, and the number taken from the
    // item's text, "266" from "CPU @ 266Mhz".
    if (list == Field::Overclock) {
      QCOMPARE(Window()->GatherSettings().OverclockChoice, std::optional<int>(pick));
      QCOMPARE(Window()->ConfigSave().OverclockMhz(), std::optional<std::string>("266"));
    } else {
      QVERIFY2(Lines("dosbox.conf").contains(saved), qPrintable(saved));
    }
  }

  // The two ways of picking without typing: arrow keys on the closed list and a click in the
  // opened one. Both must reach the saved file, not just the display.
  void listsPickFromArrowsAndDropDown() {
    auto* cycles = CyclesList();
    // Nothing is picked at first, so the first press takes index 0 and the second index 1, which
    // is saved as cycles=1200.
    QTest::keyClick(cycles, Qt::Key_Down);
    QTest::keyClick(cycles, Qt::Key_Down);
    QCOMPARE(cycles->currentIndex(), 1);

    auto* ram = RamList();
    ram->showPopup();
    QAbstractItemView* view = ram->view();
    // The drop-down is a window of its own, and the click below needs it on screen and laid out,
    // or the item's rectangle would not be where the click goes.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // An item view receives its mouse events on the viewport, and visualRect gives its rectangle
    // in viewport coordinates, so the two belong together. Row 2 is the third item, saved as
    // memsize=4.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    // The pick may arrive only once events have been handled, so this comparison is retried for a
    // while instead of being made once.
    QTRY_COMPARE(ram->currentIndex(), 2);

    QTest::keyClicks(GameNameField(), "x");
    Save();
    const QStringList config = Lines("dosbox.conf");
    QVERIFY(config.contains("cycles=1200"));
    QVERIFY(config.contains("memsize=4"));
  }

  // The button adds ".gpe" to whatever the field holds without looking for a suffix already there:
  // an empty name becomes ".gpe" and "keen.gpe" becomes "keen.gpe.gpe".
  void gpeAppendsEveryTime() {
    QTest::mouseClick(GpeSuffixButton(), Qt::LeftButton);
    QCOMPARE(GameNameField()->text(), QStringLiteral(".gpe"));
    GameNameField()->setText(QStringLiteral("keen.gpe"));
    QTest::mouseClick(GpeSuffixButton(), Qt::LeftButton);
    QCOMPARE(GameNameField()->text(), QStringLiteral("keen.gpe.gpe"));
  }

  // The preview is a snapshot taken at each press of its button, and typing afterwards leaves it
  // alone. It starts as "..", which differs from what a press on empty fields gives.
  void previewShowsPathsOnlyWhenPressed() {
    auto* paths = PathsPreview();
    auto* executable = ExecutablePreview();
    QCOMPARE(paths->text(), QStringLiteral(".."));
    QCOMPARE(executable->text(), QStringLiteral(".."));
    QTest::mouseClick(PreviewPathsButton(), Qt::LeftButton);
    // The path is "/mnt/sd/", the DosBox directory, "/" and the game directory. With both
    // directories empty only the fixed parts remain, hence the double slash at the end.
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QCOMPARE(executable->text(), QString());

    QTest::keyClicks(DosBoxDirField(), "dosbox");
    QTest::keyClicks(GameDirField(), "games/keen");
    QTest::keyClicks(GameExeField(), "KEEN4E.EXE");
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QTest::mouseClick(PreviewPathsButton(), Qt::LeftButton);
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd/dosbox/games/keen"));
    QCOMPARE(executable->text(), QStringLiteral("KEEN4E.EXE"));
    // The label has to grow with the longer text, or the end of the path would be cut off.
    QVERIFY(paths->width() >= paths->sizeHint().width());
    // The game directory is now "games/keen2", yet the preview still shows the path of the last
    // press.
    QTest::keyClicks(GameDirField(), "2");
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd/dosbox/games/keen"));
  }

  // Besides the four direction buttons this covers the two load buttons and the help button. None
  // of them may open a modal window, and after all the clicks the bindings must still be the
  // initial ones.
  void directionButtonsDoNothing() {
    for (QAbstractButton* button :
         {PadButtonOf(PadButton::Up), PadButtonOf(PadButton::Left), PadButtonOf(PadButton::Down),
          PadButtonOf(PadButton::Right), LoadPerformanceButton(), LoadCompatibilityButton(),
          HelpButton()}) {
      // A fresh watch for each button makes Seen() speak of that button alone. Should a window
      // open after all, the callback closes it, so the test fails instead of hanging.
      ModalWatch watch([](QWidget* modal) { modal->close(); });
      QTest::mouseClick(button, Qt::LeftButton);
      // Gives a window that is opened through the event queue the chance to appear before the
      // check.
      QCoreApplication::processEvents();
      QVERIFY2(!watch.Seen(), qPrintable(button->objectName()));
    }
    QCOMPARE(BindingField(PadButton::Up)->text(), QStringLiteral("key_up"));
    QCOMPARE(Window()->GatherSettings().Bindings, orvandel::GameSettings::InitialBindings());
  }

  // The two rows fail at different moments. An empty name is met only when the launch script is
  // due, after dosbox.conf was written; a line break is refused before anything is written, so
  // there is no informative text about saved files.
  void errorBoxShowsTheSaveFailure_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("configWritten");
    QTest::addColumn<QString>("informative");
    QTest::newRow("empty name") << Field::GameName << ""
                                << "I/O error 105." << true
                                << "The launch script needs a Game Name: it is saved under that "
                                   "name.\ndosbox.conf was saved; the launch script was not.";
    QTest::newRow("line break") << Field::GameDir << "games\nkeen"
                                << "Game Directory must not contain a line break or a NUL "
                                   "character."
                                << false << "";
  }
  // A failed save must show one complete error box, leave the settings and the window as they
  // were, and allow a later save to succeed.
  void errorBoxShowsTheSaveFailure() {
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, configWritten);
    QFETCH(QString, informative);
    // Where another field is under test, the name is made valid, so that the bad field is the only
    // reason for the save to fail.
    if (field != Field::GameName) GameNameField()->setText(QStringLiteral("keen.gpe"));
    TextField(field)->setText(text);
    // Completes to 2000. This gives the window a list choice that the failed save could lose, and
    // it is looked at again further down.
    QTest::keyClicks(CyclesList(), "2");
    const auto before = Window()->GatherSettings();
    const QRect geometry = Window()->geometry();

    const auto box = PressAndCatchBox(SaveButton());
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("Orvandel"));
    QCOMPARE(box->text, message);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->informative, informative);
    QVERIFY(box->titleWhole);
    QCOMPARE(QFile::exists("dosbox.conf"), configWritten);
    // mapper.txt is the last file of a save, so it must be missing in both rows, whether or not
    // dosbox.conf was written.
    QVERIFY(!QFile::exists("mapper.txt"));

    const auto after = Window()->GatherSettings();
    QCOMPARE(after.GameName, before.GameName);
    QCOMPARE(after.GameDir, before.GameDir);
    QCOMPARE(after.CyclesChoice, before.CyclesChoice);
    QCOMPARE(Window()->geometry(), geometry);
    QVERIFY(Window()->isVisible());
    QCOMPARE(CyclesList()->currentText(), QStringLiteral("2000"));

    // And it keeps working.
    TextField(field)->setText(QStringLiteral("keen.gpe"));
    // The text just set suits either field, as a script name or as a directory, so the same repair
    // serves both rows.
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  // Fails the second of the three writes. The box must give the path and the system's reason, and
  // say that the file before it was saved.
  void errorBoxNamesTheFileAndTheReason() {
    GameNameField()->setText(QStringLiteral("keen.gpe"));
    // A directory that bears the script's name cannot be opened for writing, which makes the write
    // fail without touching permissions.
    QVERIFY(QDir().mkdir(QStringLiteral("keen.gpe")));
    const auto box = PressAndCatchBox(SaveButton());
    QVERIFY(box);
    QCOMPARE(box->text, QStringLiteral("File access denied."));
    QCOMPARE(box->informative, QStringLiteral("While writing %1/keen.gpe: Is a directory\n"
                                              "dosbox.conf was saved; keen.gpe was not.")
                                   .arg(QString::fromStdString(Scratch().path().string())));
    QVERIFY(box->titleWhole);
    QVERIFY(!QFile::exists("mapper.txt"));
  }

  // A save that fails at its last file has replaced the two before it: the box says so, and
  // it is so.
  void errorBoxSaysWhichFilesWereSaved() {
    // An older save of the window's own, which the next save may replace unasked.
    QTest::keyClicks(GameNameField(), "keen.gpe");
    // Makes the first configuration differ from the golden one. Otherwise a match at the end could
    // come from this older save and would not show that the second save replaced the file.
    QTest::keyClicks(GameExeField(), "OLD.EXE");
    Save();
    QVERIFY(ReadFile("dosbox.conf") != Fixture("output/golden/fresh/dosbox.conf"));
    // Swaps the saved file for a directory of the same name, so that the next save gets through
    // its first two files and fails at the third.
    QVERIFY(QFile::remove(QStringLiteral("mapper.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("mapper.txt")));
    // With the executable empty again, only the game name is set, which is the state the fresh
    // golden files stand for.
    GameExeField()->clear();
    const auto box = PressAndCatchBox(SaveButton());
    QVERIFY(box);
    QCOMPARE(box->informative,
             QStringLiteral("While writing %1/mapper.txt: Is a directory\n"
                            "dosbox.conf and keen.gpe were saved; mapper.txt was not.")
                 .arg(QString::fromStdString(Scratch().path().string())));
    QCOMPARE(ReadFile("dosbox.conf"), Fixture("output/golden/fresh/dosbox.conf"));
    QCOMPARE(ReadFile("keen.gpe"), Fixture("output/golden/fresh/keen.gpe"));
  }

  // Typed umlauts must arrive as UTF-8 bytes in both files: Ü as C3 9C, ä as C3 A4, ß as C3 9F and
  // é as C3 A9. In the script such a path is also put in single quotes, while a plain one like
  // /mnt/sd/dosbox stands without them.
  void nonAsciiReachesTheFilesAsUtf8() {
    GameNameField()->setText(QStringLiteral("spiel.gpe"));
    Type(DosBoxDirField(), QStringLiteral("Ünter"));
    Type(GameDirField(), QStringLiteral("Spiele/Märchen ßé"));
    Save();
    const std::string config = ReadFile("dosbox.conf");
    QVERIFY(
        config.find("mount C \"/mnt/sd/\xc3\x9cnter/Spiele/M\xc3\xa4rchen \xc3\x9f\xc3\xa9\"\n") !=
        std::string::npos);
    QVERIFY(ReadFile("spiel.gpe").find("DIRROOT='/mnt/sd/\xc3\x9cnter'\n") != std::string::npos);
  }

  // Builds three rows for each of the four text fields: a text with line breaks, one of 10000
  // characters and one outside ASCII. The first two must end in one error box; the third must be
  // saved, with only the listed lines changed from the golden files.
  void abusedFieldsWriteExactFilesOrShowOneBox_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("box");  // empty: the save succeeds
    // Lines ("number:text", @ for the pasted text) in which the files differ from the golden
    // fresh ones.
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QStringList>("script");
    const QString longText(10000, QLatin1Char('x'));
    // Mixes accented letters, Japanese and a character beyond 16 bits, which is two units in a
    // QString and four bytes in UTF-8, so that a conversion made unit by unit would show up.
    const QString foreign = QStringLiteral("\u00dcnic\u00f8d\u00e9 \u65e5\u672c \U0001F3AE");
    // Holds both a bare line feed and a carriage return with line feed.
    const QString breaks = QStringLiteral("line one\nline two\r\nthree");
    const QStringList quotedUse{"4:cd \"${DIRGAME}\"",
                                "5:\"${DIRROOT}/dosbox\" -conf \"${DIRGAME}/dosbox.conf\""};
    // What one field changes in the files when it alone is filled in. The label serves both as the
    // start of the row names and as the field name in the expected message.
    struct Case {
      Field field;
      const char* label;
      QStringList config;
      QStringList plainScript;
      QStringList quotedScript;
    };
    for (const Case& f : {
             // The game name only decides what the script is called and appears in none of the
             // files, so there are no differing lines to list.
             Case{Field::GameName, "Game Name", {}, {}, {}},
             Case{Field::DosBoxDir,
                  "DosBox Directory",
                  {"48:mount C \"/mnt/sd/@/\""},
                  {"2:DIRROOT=/mnt/sd/@"},
                  QStringList{"2:DIRROOT='/mnt/sd/@'", "3:DIRGAME=\"${DIRROOT}\"/''"} + quotedUse},
             Case{Field::GameDir,
                  "Game Directory",
                  {"48:mount C \"/mnt/sd//@\""},
                  {"3:DIRGAME=${DIRROOT}/@"},
                  QStringList{"2:DIRROOT='/mnt/sd/'", "3:DIRGAME=\"${DIRROOT}\"/'@'"} + quotedUse},
             Case{Field::GameExe, "Game Executable", {"50:@"}, {}, {}},
         }) {
      const Field field = f.field;
      // addRow formats the name like printf, which gives each field its own row name; the %1 in
      // the message is filled by arg() with the same label.
      QTest::addRow("%s line breaks", f.label)
          << field << breaks
          << QStringLiteral("%1 must not contain a line break or a NUL character.").arg(f.label)
          << QStringList() << QStringList();
      // Too long a name for the file system; a folder DOSBox would not mount, an [autoexec] it
      // would not run.
      const QString tooLong =
          field == Field::GameName ? QStringLiteral("I/O error 206.")
          : field == Field::DosBoxDir
              ? QStringLiteral(
                    "DosBox Directory makes the folder on the SD card 10009 bytes long "
                    "with the Game Directory: DOSBox mounts a path of at most 238 "
                    "bytes.")
          : field == Field::GameDir
              ? QStringLiteral(
                    "Game Directory makes the folder on the SD card 10009 bytes long "
                    "with the DosBox Directory: DOSBox mounts a path of at most 238 "
                    "bytes.")
              : QStringLiteral(
                    "Game Executable is too long: DOSBox 0.74 runs an [autoexec] of "
                    "at most 4011 bytes.");
      // The 10009 in the two directory messages is the 8 bytes of "/mnt/sd/", the 10000 pasted
      // characters and the one slash between the directories, the other directory being empty. It
      // therefore comes out the same for either field.
      QTest::addRow("%s 10000 characters", f.label)
          << field << longText << tooLong << QStringList() << QStringList();
      QTest::addRow("%s non-ASCII", f.label)
          << field << foreign << QString() << f.config << f.quotedScript;
    }
  }
  // Pastes the text, saves and counts the boxes. A row with an empty box column must give three
  // exact files; the others must give exactly one box with the expected text.
  void abusedFieldsWriteExactFilesOrShowOneBox() {
    QFETCH(Field, field);
    QFETCH(QString, pasted);
    QFETCH(QString, box);
    QFETCH(QStringList, config);
    QFETCH(QStringList, script);
    // Gives the save a valid script name. When the name itself is the field under test, the paste
    // below replaces it.
    GameNameField()->setText(QStringLiteral("game.gpe"));
    QLineEdit* edit = TextField(field);
    edit->clear();
    // Goes through the clipboard and Ctrl+V and not through setText, so that the field's own
    // handling of pasted text is tested as well.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The whole text must have arrived, line breaks included. If the field shortened or changed
    // it, the save would be tested with something else.
    QCOMPARE(edit->text(), pasted);

    // Counted as well as read, because a second box would overwrite the text of the first and go
    // unnoticed.
    int boxes = 0;
    QString shown;
    ModalWatch watch([&](QWidget* modal) {
      ++boxes;
      shown = qobject_cast<QMessageBox*>(modal)->text();
      modal->close();
    });
    QTest::mouseClick(SaveButton(), Qt::LeftButton);
    QCOMPARE(shown, box);
    QCOMPARE(boxes, box.isEmpty() ? 0 : 1);
    if (box.isEmpty()) {
      // The pasted text as UTF-8 bytes. It stands in for each @ in the expected lines and, for the
      // game name, is also the name under which the script has to be found.
      const std::string text = pasted.toUtf8().toStdString();
      const std::string scriptName = field == Field::GameName ? text : "game.gpe";
      QCOMPARE(ReadFile("dosbox.conf"), GoldenWith("fresh/dosbox.conf", config, text));
      QCOMPARE(ReadFile(scriptName), GoldenWith("fresh/keen.gpe", script, text));
      QCOMPARE(ReadFile("mapper.txt"), Fixture("output/golden/fresh/mapper.txt"));
    }

    // The window keeps working.
    edit->setText(field == Field::GameName ? QStringLiteral("game.gpe") : QStringLiteral("ok"));
    // Clears away the file of the first save, so that finding it afterwards proves that the second
    // save ran to its end. Removing a file that is not there is no error for this call.
    std::filesystem::remove("mapper.txt");
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  // Pins the fixed layout in pixels: window, menu bar, tabs and a choice of controls from the
  // pages. A layout change on purpose means changing these numbers too.
  void mainWindowGeometry() {
    // The client area keeps its size below the menu bar; the window grows by the bar's height.
    const int bar = Control("MenuBar")->height();
    QVERIFY(bar > 0);
    QCOMPARE(Control("MenuBar")->geometry(), QRect(0, 0, 572, bar));
    QCOMPARE(Control("ClientArea")->geometry(), QRect(0, bar, 572, 475));
    QCOMPARE(Window()->size(), QSize(572, 475 + bar));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(Window()->minimumSize(), Window()->maximumSize());
    QCOMPARE(ShownTitle(), QStringLiteral("Orvandel - "));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Orvandel"));
    const Qt::WindowFlags flags = Window()->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Window()->pos(), Placed(290, 247));

    QCOMPARE(Control("PageControl1")->geometry(), QRect(8, 8, 561, 457));
    QCOMPARE(Control("SpeedButton9")->geometry(), QRect(520, 8, 49, 17));
    auto* pages = Pages();
    QCOMPARE(pages->CurrentPage(), 0);
    const auto* tabs = pages->findChild<QTabBar*>(QStringLiteral("Tabs"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 3);
    // SpeedButton9 starts at x = 520 on the same height as the tabs, so the last tab has to end to
    // the left of it.
    QVERIFY(pages->mapTo(Window(), tabs->geometry().topRight()).x() < 520);

    // What a later page holds shows with it, the first time as every time.
    for (int visit = 0; visit < 2; ++visit) {
      // isVisibleTo the window asks whether a control would show if the window did. The answer
      // depends on the chosen page and not on whether the window is on screen.
      pages->ShowPage(2);
      for (const char* name : {"Memo1", "Image2", "Image3", "Bevel4", "Bevel5"}) {
        QVERIFY2(Control(name)->isVisibleTo(Window()), name);
      }
      QVERIFY(!Control("Edit1")->isVisibleTo(Window()));
      pages->ShowPage(1);
      QVERIFY(Control("Label16")->isVisibleTo(Window()));
      QVERIFY(!Control("Memo1")->isVisibleTo(Window()));
      pages->ShowPage(0);
    }
    QCOMPARE(Find<QTextEdit>(Window(), "Memo1")->toPlainText().section('\n', 0, 0),
             QStringLiteral("Orvandel"));

    // Page coordinates, as the layout gives them.
    struct Row {
      const char* name;
      QRect place;
    };
    for (const Row& row : {
             Row{"Edit1", {96, 24, 105, 21}},          Row{"SpeedButton1", {208, 24, 31, 22}},
             Row{"Edit17", {96, 48, 145, 21}},         Row{"ComboBox2", {96, 120, 145, 21}},
             Row{"SpeedButton2", {96, 160, 145, 22}},  Row{"ComboBox1", {384, 32, 161, 21}},
             Row{"ComboBox3", {384, 56, 161, 21}},     Row{"CheckBox3", {360, 136, 89, 17}},
             Row{"CheckBox6", {504, 136, 41, 17}},     Row{"SpeedButton8", {408, 184, 137, 22}},
             Row{"Image1", {136, 248, 297, 137}},      Row{"Button1", {0, 400, 113, 25}},
             Row{"SpeedButton16", {160, 256, 73, 17}}, Row{"Edit3", {80, 256, 57, 21}},
             Row{"SpeedButton18", {160, 360, 31, 9}},  Row{"Edit7", {80, 352, 57, 21}},
             Row{"SpeedButton10", {336, 280, 23, 22}}, Row{"Edit10", {264, 256, 49, 21}},
             Row{"SpeedButton15", {368, 352, 41, 17}}, Row{"Edit16", {416, 352, 41, 21}},
             Row{"Memo1", {152, 136, 241, 225}},       Row{"Image2", {16, -16, 521, 121}},
         }) {
      // Widget geometry is relative to the parent, so controls on pages that are not shown can be
      // checked as well. Image2 has y = -16 and so begins above the top of its parent.
      QCOMPARE(Control(row.name)->geometry(), row.place);
    }
    QCOMPARE(Control("Label2")->pos(), QPoint(8, 32));
    QCOMPARE(Control("TabSheet1")->size(), QSize(553, 425));
  }

  // Below the menu bar the window is drawn as it was before there was one, pixel for pixel
  // (the first page as rendered by tools/screenshots before the menu bar came).
  void clientAreaDrawsAsBeforeTheMenuBar() {
    // At another scale the grabbed picture would have a different number of pixels and could not
    // match the stored one.
    if (!QGuiApplication::primaryScreen() || qApp->devicePixelRatio() != 1.0) {
      QSKIP("the render was made offscreen at 100 %");
    }
    const QImage before(QString::fromLatin1(ORVANDEL_TEST_SOURCE_DIR) +
                        QStringLiteral("/ui/golden/main-window-client.png"));
    QVERIFY(!before.isNull());
    // As the screenshots are taken: a window just shown, before the focus reaches it.
    orvandel::ui::MainWindow form(Binding());
    form.show();
    // Comparing two QImages also compares their formats, so the grab is converted to the format of
    // the stored picture first.
    const QImage now = Find(&form, "ClientArea")->grab().toImage().convertToFormat(before.format());
    QCOMPARE(now.size(), before.size());
    QVERIFY(now == before);
  }

  // Checks what assistive tools and keyboard users depend on: the accessible names, the label tied
  // to its field, the read-only binding fields and the complete Tab order.
  void controlsAreFindableAndTabInOrder() {
    struct Row {
      const char* name;
      const char* accessible;
    };
    for (const Row& row : {Row{"Edit1", "Game Name"}, Row{"Edit17", "DosBox Directory"},
                           Row{"Edit2", "Game Directory"}, Row{"Edit18", "Game Executable"},
                           Row{"ComboBox2", "GP2X Overclock"}, Row{"ComboBox1", "CPU Cycles"},
                           Row{"ComboBox3", "Amount of RAM"}, Row{"CheckBox1", "SoundBlaster"},
                           Row{"CheckBox6", "UMB"}, Row{"Edit3", "L1 key"}, Row{"Edit4", "Up key"},
                           Row{"Edit7", "Volume down key"}, Row{"Edit12", "Volume up key"},
                           Row{"Edit16", "Select key"}, Row{"SpeedButton3", "Up"},
                           Row{"SpeedButton18", "Volume down"}, Row{"SpeedButton10", "A"}}) {
      QWidget* control = Control(row.name);
      QCOMPARE(control->accessibleName(), QString::fromLatin1(row.accessible));
      // The lists carry the name in their description as well as in the accessible name.
      if (qobject_cast<QComboBox*>(control)) {
        QCOMPARE(control->accessibleDescription(), QString::fromLatin1(row.accessible));
      }
    }
    QCOMPARE(Find<QLabel>(Window(), "Label2")->buddy(), Control("Edit1"));

    for (const auto& pad : orvandel::ui::PadControls()) {
      auto* field = BindingField(pad.button);
      QVERIFY(field->isReadOnly());
      // A binding field has the palette's Midlight colour as its background, which sets it apart
      // from the fields that can be typed into.
      QCOMPARE(field->palette().color(QPalette::Base), field->palette().color(QPalette::Midlight));
    }
    // Typing must not get into a read-only field; a binding changes only through the keyboard
    // window.
    QTest::keyClicks(BindingField(PadButton::Up), "x");
    QCOMPARE(BindingField(PadButton::Up)->text(), QStringLiteral("key_up"));

    // Focus moves between widgets only in an active window, so activation is awaited before the
    // first Tab.
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    GameNameField()->setFocus();
    QStringList order;
    // The chain has 28 controls. Each name is noted before Tab is pressed, so the 29th entry shows
    // the chain arriving back at Edit1.
    for (int i = 0; i < 29; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order.join(' '),
             QStringLiteral("Edit1 Edit2 ComboBox1 ComboBox2 CheckBox1 CheckBox2 CheckBox3 "
                            "CheckBox4 CheckBox5 CheckBox6 Edit3 Edit4 Edit5 Edit6 Edit7 Edit8 "
                            "Edit9 Edit10 Edit11 Edit12 Edit13 Edit14 Edit15 Edit16 Button1 "
                            "Edit17 Edit18 ComboBox3 Edit1"));
  }

  // What the user reads: each caption's text, in the control's own font, within the room the
  // control gives it, and a label's text clear of the controls beside it.
  void noCaptionIsClipped() {
    ShowEveryPage();
    std::vector<QWidget*> windows{Window()};
    KeyboardWindow keyboard(Binding(), *Window());
    windows.push_back(&keyboard);
    QStringList clipped;
    for (QWidget* window : windows) {
      for (auto* button : window->findChildren<QAbstractButton*>()) {
        // A button's caption keeps 2 pixels clear of the 2 pixel edge around its face, a check
        // box's lies right of its indicator. The keyboard's keys need only fit their face: at
        // 100 % their three-letter captions fill the 23 pixel keys of the fixed layout.
        const bool key = window != Window() && !qobject_cast<QPushButton*>(button);
        // Takes 4 pixels off each side of a push button or main window button, 2 for the edge and
        // 2 kept clear, so a button 31 wide leaves 23 for its caption. The keyboard's keys may use
        // their full width.
        QRect room = key ? button->rect() : button->rect().adjusted(4, 0, -4, 0);
        if (qobject_cast<QCheckBox*>(button)) {
          // Only the style knows where the indicator ends and the text begins, so it is asked.
          // Cutting its answer down to the widget keeps room outside the check box from being
          // counted.
          QStyleOptionButton option;
          option.initFrom(button);
          option.text = button->text();
          room = button->style()
                     ->subElementRect(QStyle::SE_CheckBoxContents, &option, button)
                     .intersected(button->rect());
        }
        const QFontMetrics metrics = button->fontMetrics();
        // The width is measured by advance, the height by the ink of the very letters shown. Using
        // the full line height would reject small buttons whose captions do fit.
        const QRect ink = metrics.tightBoundingRect(button->text());
        if (metrics.horizontalAdvance(button->text()) > room.width() ||
            ink.height() > room.height()) {
          clipped << QStringLiteral("%1 (%2 x %3 in %4 x %5)")
                         .arg(button->objectName())
                         .arg(metrics.horizontalAdvance(button->text()))
                         .arg(ink.height())
                         .arg(room.width())
                         .arg(room.height());
        }
      }
      for (auto* label : window->findChildren<QLabel*>()) {
        const QFontMetrics metrics = label->fontMetrics();
        // The text's rectangle moved into the parent's coordinates, so that it can be compared
        // with the geometry of the siblings, which is given in the same coordinates.
        const QRect text(label->geometry().topLeft() + label->contentsRect().topLeft(),
                         QSize(metrics.horizontalAdvance(label->text()), metrics.height()));
        // The text must fit the label itself and must also lie within the parent, because a label
        // can reach past the edge of its page.
        bool fits = label->contentsRect().width() >= text.width() &&
                    label->contentsRect().height() >= text.height() &&
                    label->parentWidget()->rect().contains(text);
        for (QObject* sibling : label->parentWidget()->children()) {
          auto* other = qobject_cast<QWidget*>(sibling);
          // Bevels are left out, so a label may lie on one. Any other sibling that touches the
          // text counts as a fault.
          if (!other || other == label || other->objectName().startsWith("Bevel")) continue;
          if (other->geometry().intersects(text)) fits = false;
        }
        if (!fits) clipped << label->objectName();
      }
    }
    // The faults are gathered and reported together, so that one run names every caption that does
    // not fit.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
  }

  // The ink of each label's text, as drawn at the screen's scale, has the size its font
  // gives the text: glyphs drawn smaller than their advances read as letter-spaced.
  void captionsDrawAtTheirFontsSize() {
    ShowEveryPage();
    QStringList wrong;
    for (auto* label : Window()->findChildren<QLabel*>()) {
      // Texts of fewer than three characters and labels that do not show are passed over.
      if (label->text().size() < 3 || !label->isVisibleTo(Window())) continue;
      const QImage image = label->grab().toImage();
      const qreal scale = image.devicePixelRatio();
      // The top left pixel is taken as the background, which holds as long as no letter reaches
      // into that corner.
      const QRgb background = image.pixel(0, 0);
      // The bounds start inside out, so the first ink pixel sets all four. If there is no ink they
      // stay that way, the height comes out negative, and the label is reported as wrong.
      int top = image.height(), bottom = -1, left = image.width(), right = -1;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 64) {  // any palette
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
          }
        }
      }
      const QRectF expected(label->fontMetrics().tightBoundingRect(label->text()));
      // The bounds include both end pixels, hence the + 1. Dividing by the scale turns device
      // pixels into the units in which the font metrics are given.
      const qreal height = (bottom - top + 1) / scale, width = (right - left + 1) / scale;
      // The tolerance grows with the text but has a floor. Ink expected 80 wide and 10 high may be
      // off by 10 and 2.5; ink 16 wide may still be off by 3.
      if (std::abs(height - expected.height()) > std::max(2.0, expected.height() / 4) ||
          std::abs(width - expected.width()) > std::max(3.0, expected.width() / 8)) {
        wrong << QStringLiteral("%1 (%2 x %3 drawn, %4 x %5 expected)")
                     .arg(label->objectName())
                     .arg(width)
                     .arg(height)
                     .arg(expected.width())
                     .arg(expected.height());
      }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
  }

  // The drawing's leader lines, checked against the live controls: each runs from one pad
  // button to the field of that button and meets no other line or control on the way.
  void padLinesJoinEachFieldToItsOwnButton() {
    QWidget* page = Control("TabSheet1");
    // Zero for a point inside or on the rectangle, otherwise the straight distance to its nearest
    // edge or corner: 3 to the left of it and 4 above it gives 5.
    const auto distance = [](const QPointF& p, const QRectF& r) {
      const qreal dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
      const qreal dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
      return std::hypot(dx, dy);
    };
    // Lists the widgets no further from the point than the given distance. With 0 that means those
    // the point lies on. It takes either list, buttons or fields.
    const auto near = [&](const QPointF& p, qreal within, auto widgets) {
      QList<QWidget*> found;
      for (QWidget* w : widgets) {
        if (distance(p, QRectF(w->geometry())) <= within) found.push_back(w);
      }
      return found;
    };
    const auto buttons = page->findChildren<orvandel::ui::SpeedButton*>();
    const auto fields = page->findChildren<QLineEdit*>();
    const auto lines = orvandel::ui::PadLeaderLines();
    std::vector<std::vector<QPointF>> dots;  // each line as points half a pixel apart
    for (const QPolygonF& line : lines) {
      std::vector<QPointF>& points = dots.emplace_back();
      for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QLineF segment(line[i], line[i + 1]);
        // The step is half a pixel as a share of the segment: 0.05 for one 10 long. The lower
        // bound of .5 keeps a segment of no length from dividing by zero; it then gives its single
        // point twice.
        for (qreal t = 0; t <= 1; t += .5 / std::max(segment.length(), .5)) {
          points.push_back(segment.pointAt(t));
        }
      }
    }
    QSet<QString> joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line has to be listed from button to field. Its start may stay up to 2.5 pixels off the
      // button, its end must be within half a pixel of the field, and each must find exactly one
      // control.
      const auto from = near(lines[i].first(), 2.5, buttons);
      const auto to = near(lines[i].last(), .5, fields);
      QCOMPARE(from.size(), 1);
      QCOMPARE(to.size(), 1);
      auto* button = static_cast<QAbstractButton*>(from[0]);
      // The pair is matched by accessible name: the line from the button "Up" has to end at the
      // field "Up key".
      QCOMPARE(to[0]->accessibleName(), button->accessibleName() + QStringLiteral(" key"));
      joined << button->text();
      for (const QPointF& dot : dots[i]) {
        // A distance of 0 finds the controls this point lies on. Only the two the line joins are
        // allowed.
        for (QWidget* other : near(dot, 0, buttons) + near(dot, 0, fields)) {
          QVERIFY2(other == from[0] || other == to[0],
                   qPrintable(button->text() + " crosses " + other->objectName()));
        }
        // Since neighbouring points are at most half a pixel apart, two crossing lines would have
        // points well within 3 pixels of each other, so a crossing cannot slip through between the
        // points.
        for (std::size_t j = 0; j < dots.size(); ++j) {
          if (j == i) continue;
          for (const QPointF& other : dots[j]) {
            QVERIFY2(QLineF(dot, other).length() >= 3,
                     qPrintable(button->text() + " meets the line of line " + QString::number(j)));
          }
        }
      }
    }
    // Fourteen different button texts show that no two lines start at the same button, and that
    // each of the 14 binding fields, Edit3 to Edit16, has its line.
    QCOMPARE(joined.size(), 14);
  }

  // A key picked in the keyboard window and one set from the start must both leave the caret at 0,
  // so that a narrow field shows the beginning of the name.
  void bindingFieldsShowTheStartOfTheirKey() {
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
    for (PadButton pad : {PadButton::A, PadButton::Right}) {
      QLineEdit* field = BindingField(pad);
      QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) > 30);
      QCOMPARE(field->cursorPosition(), 0);
    }
  }

  // A field cuts a long key short ("key_kp_p" for two keys): its tooltip gives the whole name
  // and the key in words.
  void bindingFieldsTellTheirWholeKey() {
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(Find<QAbstractButton>(keyboard, "SpeedButton103"), Qt::LeftButton);
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
    // A key with a description shows its name, a dash and the words. One without shows the name
    // alone, as key_up does below, and the field of B, which this test does not bind, has no
    // tooltip.
    QCOMPARE(BindingField(PadButton::A)->toolTip(),
             QStringLiteral("key_kp_period \u2014 Keypad Period"));
    QCOMPARE(BindingField(PadButton::Up)->toolTip(), QStringLiteral("key_up"));
    QCOMPARE(BindingField(PadButton::B)->toolTip(), QString());
  }

  // The Game and Help menus: each action with its shortcut, each menu by Alt and its letter;
  // an action added to the Game menu comes before Quit, and Quit closes the window.
  void menuBarHoldsEveryAction() {
    // The expected menus in order. An action without a shortcut keeps its empty part, so About
    // ends in a bare "|".
    const struct {
      const char* menu;
      QStringList actions;  // "text|shortcut", "-" a separator
    } menus[] = {
        {"GameMenu",
         {"&New Game from Archive\u2026|Ctrl+Shift+N", "&Open Game Config\u2026|Ctrl+O",
          "&Save Game Config|Ctrl+S", "Save Game Config &In\u2026|Ctrl+Shift+S",
          "&Try on This Computer|F5", "Copy to &Card\u2026|Ctrl+Shift+C",
          "&Games on Card\u2026|Ctrl+L", "-", "&Quit|Ctrl+Q"}},
        {"HelpMenu", {"Orvandel &Manual|F1", "&About Orvandel|"}},
    };
    for (const auto& [name, actions] : menus) {
      QStringList seen;
      for (const QAction* action : Find<QMenu>(Window(), name)->actions()) {
        seen << (action->isSeparator() ? QStringLiteral("-")
                                       : action->text() + '|' + action->shortcut().toString());
      }
      QCOMPARE(seen, actions);
    }
    QCOMPARE(Find<QMenuBar>(Window(), "MenuBar")->actions().at(0)->text(), QStringLiteral("&Game"));
    QCOMPARE(Find<QMenuBar>(Window(), "MenuBar")->actions().at(1)->text(), QStringLiteral("&Help"));
    // What follows opens menus and needs an active window, which takes a screen. Without one the
    // test ends here, having checked only the contents of the menus.
    if (!QGuiApplication::primaryScreen()) return;
    for (const auto& [key, menu] : {std::pair{Qt::Key_G, "GameMenu"}, {Qt::Key_H, "HelpMenu"}}) {
      QTest::keyClick(GameNameField(), key, Qt::AltModifier);
      // A menu opens and closes through events, so both states are waited for. It has to be closed
      // again before the next Alt key, which is sent to the main window's field.
      QTRY_VERIFY(Find<QMenu>(Window(), menu)->isVisible());
      QTest::keyClick(Find<QMenu>(Window(), menu), Qt::Key_Escape);
      QTRY_VERIFY(!Find<QMenu>(Window(), menu)->isVisible());
    }

    // An action added later comes before Quit too.
    auto* later = new QAction(QStringLiteral("Later"), Window());
    // The new action takes the place after the last one before the separator. Copy to Card is at
    // index 5 and Games on Card at 6, so it lands at 7 and the separator moves to 8.
    Window()->AddGameAction(later);
    const QAction* card = Find<QAction>(Window(), "CopyToCardAction");
    const QList<QAction*> game = Find<QMenu>(Window(), "GameMenu")->actions();
    QCOMPARE(game.indexOf(card), game.indexOf(Find<QAction>(Window(), "TryAction")) + 1);
    QCOMPARE(game.indexOf(Find<QAction>(Window(), "CardGamesAction")), game.indexOf(card) + 1);
    QCOMPARE(game.indexOf(later), game.indexOf(card) + 2);
    QVERIFY(game.at(game.indexOf(later) + 1)->isSeparator());

    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    // Comes last because it closes the window that every step above works on.
    QTest::keyClick(GameNameField(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!Window()->isVisible());
  }

  // F1 shows the user's manual rendered, in a window of its own: every heading as a heading,
  // every picture, every character of the text as written. About gives the version and the
  // licence.
  void helpShowsTheManualAndAbout() {
    // Triggers the action directly, so this part does not depend on a menu being open.
    Find<QAction>(Window(), "ManualAction")->trigger();
    auto* manual = Find<QTextBrowser>(Window(), "ManualWindow");
    QVERIFY(manual->isWindow());
    // Without a screen only the contents can be checked, so being visible is not asked for then.
    QVERIFY(manual->isVisible() || !QGuiApplication::primaryScreen());
    const QTextDocument* document = manual->document();
    const QString shown = manual->toPlainText();

    // The source as written, read apart from the program: its headings, pictures and the text
    // the reader must show, fenced lines and code spans included.
    const QStringList source = QString::fromStdString(Fixture("../docs/manual.md")).split('\n');
    QList<std::pair<int, QString>> headings;
    QStringList pictures, text;
    // True between a line of three backticks and the next one. It is looked at before headings and
    // pictures, so a line starting with # inside a fence counts as text.
    bool fenced = false;
    for (const QString& line : source) {
      if (line.startsWith(QLatin1String("```"))) {
        fenced = !fenced;
      } else if (fenced) {
        text << line;
      } else if (const auto heading = QRegularExpression(QStringLiteral("^(#+) (.*)$")).match(line);
                 heading.hasMatch()) {
        // The number of # signs is the level. Backticks are dropped because the reader shows a
        // code span without them.
        headings.append({int(heading.capturedLength(1)), heading.captured(2).remove('`')});
      } else if (const auto picture =
                     QRegularExpression(QStringLiteral("^!\\[.*\\]\\((.*)\\)$")).match(line);
                 picture.hasMatch()) {
        pictures << picture.captured(1);
      } else if (!line.startsWith(QLatin1String("<!--"))) {
        // Takes away what the reader does not show as characters: the backticks of code spans and
        // the "- " of a list item with its indent.
        text << QString(line).remove('`').remove(QRegularExpression(QStringLiteral("^ *- ")));
      }
    }
    // Guards the checks below: if the parsing above found nothing, the loops over headings and
    // pictures would have nothing to compare and would pass.
    QVERIFY(headings.size() > 20 && pictures.size() >= 7);

    // A heading stands out as laid out, not only in its format: the windows' bitmap font has
    // one size and no bold.
    manual->resize(760, 640);
    document->documentLayout()->documentSize();  // lays the text out
    // The height of a block's first line, or 0 for a block without lines.
    const auto lineHeight = [](const QTextBlock& block) {
      return block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).height() : 0.0;
    };
    // Set once, from the first block that is not empty and not a heading; 0 means not found yet.
    // It is the height every heading has to exceed.
    double body = 0;
    // Kept by the heading's text, so of two headings with the same words the later one counts.
    QMap<QString, std::pair<int, double>> shownHeadings;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      if (block.blockFormat().headingLevel() > 0) {
        shownHeadings[block.text()] = {block.blockFormat().headingLevel(), lineHeight(block)};
      } else if (body == 0 && !block.text().isEmpty()) {
        body = lineHeight(block);
      }
    }
    QVERIFY(body > 0);
    for (const auto& [level, heading] : headings) {
      QVERIFY2(shownHeadings.contains(heading), qPrintable(heading));
      QCOMPARE(shownHeadings[heading].first, level);
      QVERIFY2(shownHeadings[heading].second > body,
               qPrintable(QStringLiteral("%1: %2, text %3")
                              .arg(heading)
                              .arg(shownHeadings[heading].second)
                              .arg(body)));
    }

    // Each picture is the file of docs/, decoded.
    QStringList shownPictures;
    // A picture sits in the document as a piece of text with an image format. Walking the blocks
    // in order collects the names in reading order, so the comparison checks their sequence too.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        if (fragment.fragment().charFormat().isImageFormat()) {
          shownPictures << fragment.fragment().charFormat().toImageFormat().name();
        }
      }
    }
    QCOMPARE(shownPictures, pictures);
    for (const QString& picture : pictures) {
      // Asks the manual's window for the picture the way its document does, and compares the
      // decoded pixels with the file on disk.
      const QVariant loaded = manual->loadResource(QTextDocument::ImageResource, QUrl(picture));
      const QImage image = QImage::fromData(loaded.toByteArray());
      const QImage file(QStringLiteral(ORVANDEL_TEST_SOURCE_DIR "/../docs/") + picture);
      // The check for a null image matters, because two images that both failed to load would
      // compare as equal.
      QVERIFY2(!file.isNull() && image == file, qPrintable(picture));
    }

    // Every character: each line of text shows, its markup characters kept, where the reader
    // may only have reflowed it; nothing of the pictures or comments shows as text.
    QString flowed = shown;
    // Line breaks and line separators become spaces, so a source line is still found in one piece
    // where the reader broke it elsewhere.
    flowed.replace(QChar::LineSeparator, ' ').replace('\n', ' ');
    for (const QString& line : text) {
      QVERIFY2(flowed.contains(line.trimmed()), qPrintable(line));
    }
    // An asterisk in running text must stay a character and not be taken as the start of emphasis.
    QVERIFY(shown.contains(QStringLiteral("as in Orvandel - ~/gp2x/doom*, marks")));
    for (const char* markup : {"![", "](", "<!--", "```"}) {
      QVERIFY2(!shown.contains(QLatin1String(markup)), markup);
    }
    QString about;
    // Has to be in place before the action is triggered: the callback reads the box and closes it,
    // and Seen() is checked as soon as trigger() returns.
    ModalWatch watch([&](QWidget* modal) {
      about = static_cast<QMessageBox*>(modal)->text();
      modal->close();
    });
    Find<QAction>(Window(), "AboutAction")->trigger();
    QVERIFY(watch.Seen());
    QVERIFY2(about.contains(QStringLiteral("Orvandel 0.2")), qPrintable(about));
    QVERIFY(about.contains(QStringLiteral("GNU General Public License, version 3 or later")));
  }

  // Tab into a field selects its key and scrolls to its end; leaving must scroll it back.
  void aLongKeyShowsItsStartAgainWhenTheFocusLeaves() {
    struct Row {
      PadButton pad;
      Qt::Key keypadKey;
      const char* key;
      PadButton before;  // the field before it in the Tab order
    };
    for (const Row& row :
         {Row{PadButton::X, Qt::Key_Slash, "key_kp_divide", PadButton::Right},
          Row{PadButton::Select, Qt::Key_Asterisk, "key_kp_multiply", PadButton::B}}) {
      // Picks the key with a physical keypad press and accepts it with Return. Both go to
      // whichever widget has the focus in the keyboard window.
      Bind(row.pad, [&](KeyboardWindow*) {
        QTest::keyClick(QApplication::focusWidget(), row.keypadKey, Qt::KeypadModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      });
      QLineEdit* field = BindingField(row.pad);
      QCOMPARE(field->text(), QLatin1String(row.key));
      // The test means something only if the name is too long for the field; otherwise nothing
      // would ever scroll.
      QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) > field->width());
      const QImage start = field->grab().toImage();
      // Where the caret would stand before the first character: at the field's left, not
      // scrolled off it.
      const auto startOfText = [field] {
        field->grab();  // the scroll is settled when the field paints
        const int caret = field->cursorPosition();
        // Moving the caret without painting leaves the scroll as it is, so its x tells where the
        // first character stands now, far to the left if the text is scrolled. The caret is put
        // back afterwards.
        field->setCursorPosition(0);
        const int x = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(caret);
        return x;
      };
      const int startLeft = startOfText();
      QVERIFY2(startLeft >= 0 && startLeft < 8, qPrintable(QString::number(startLeft)));

      Window()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Window()));
      // The focus starts one field earlier and arrives by Tab, because it is the Tab that selects
      // the text and scrolls to its end.
      BindingField(row.before)->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), field);
      QVERIFY(startOfText() < startLeft);  // scrolled to the end while it has the focus
      QTest::keyClick(field, Qt::Key_Tab);
      QVERIFY(QApplication::focusWidget() != field);
      QCOMPARE(startOfText(), startLeft);
      // Beyond the position of the text, the whole field must look as it did before it had the
      // focus.
      QCOMPARE(field->grab().toImage(), start);
    }
  }

  void textFieldsShowAnExampleThatIsNeverSaved() {
    struct Row {
      Field field;
      const char* example;
    };
    for (const Row& row :
         {Row{Field::GameName, "e.g. doom.gpe"}, Row{Field::DosBoxDir, "e.g. dosbox"},
          Row{Field::GameDir, "e.g. games/doom"}, Row{Field::GameExe, "e.g. DOOM.EXE"}}) {
      QLineEdit* field = TextField(row.field);
      QCOMPARE(field->placeholderText(), QString::fromLatin1(row.example));
      // Drawn in grey, not in the colour of typed text.
      const QImage drawn = field->grab().toImage();
      // Leaves out the field's border, 4 units wide on each side and rounded up to whole device
      // pixels: 6 at a scale of 1.5.
      const int frame = qCeil(4 * drawn.devicePixelRatio());
      int darkest = 255;
      for (int y = frame; y < drawn.height() - frame; ++y) {
        for (int x = frame; x < drawn.width() - frame; ++x) {
          darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        }
      }
      // Below 224 proves that something was drawn at all, above 64 that it is not as dark as typed
      // text.
      QVERIFY2(darkest > 64 && darkest < 224, qPrintable(QString::number(darkest)));
    }
    // Only the name is filled in, so the other three fields still show their examples while
    // saving. Files equal to the fresh golden ones prove that no example got into them.
    GameNameField()->setText(QStringLiteral("keen.gpe"));
    Save();
    for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      QCOMPARE(ReadFile(file), Fixture(std::string("output/golden/fresh/") + file));
    }
  }

  // Every control set by hand, every binding picked on the keyboard window, by mouse where
  // the key means something to the window and by the physical key otherwise.
  void everySettingReachesTheFiles() {
    TypeKeensTexts();
    OverclockList()->setCurrentIndex(3);
    // Typing the whole number works in spite of completion, because each key overwrites the
    // selected rest: "2" shows 2000, and "20" still does.
    QTest::keyClicks(CyclesList(), "2000");
    QTest::keyClicks(RamList(), "4");
    for (Field flag : Flags()) {
      // On the box itself: the rest of a check box's width takes no click.
      QTest::mouseClick(FlagBox(flag), Qt::LeftButton, {}, QPoint(6, 8));
    }
    // One pad button and the way its key is chosen. Where there is a caption the key is clicked
    // and Key_unknown is just a filler.
    struct Row {
      PadButton pad;
      const char* caption;  // clicked; else the key pressed
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    };
    for (const Row& row : {
             // A press of Ctrl or Alt alone is sent together with its own modifier, and keypad
             // keys with the keypad modifier, which tells keypad minus from the minus of the main
             // block.
             Row{PadButton::B, nullptr, Qt::Key_Control, Qt::ControlModifier},
             Row{PadButton::X, nullptr, Qt::Key_Alt, Qt::AltModifier},
             Row{PadButton::A, "Space Bar", Qt::Key_unknown, {}},
             Row{PadButton::Y, "Enter", Qt::Key_unknown, {}},
             Row{PadButton::Start, "esc", Qt::Key_unknown, {}},
             Row{PadButton::Select, nullptr, Qt::Key_F1, {}},
             Row{PadButton::L1, nullptr, Qt::Key_Minus, Qt::KeypadModifier},
             Row{PadButton::R1, nullptr, Qt::Key_Slash, Qt::KeypadModifier},
             Row{PadButton::Minus, nullptr, Qt::Key_N, {}},
             Row{PadButton::Plus, nullptr, Qt::Key_Y, {}},
         }) {
      Bind(row.pad, [&](KeyboardWindow* keyboard) {
        if (row.caption) {
          QTest::mouseClick(KeyWithCaption(keyboard, QLatin1String(row.caption)), Qt::LeftButton);
        } else {
          QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        }
        // Accepts the chosen key by Return on whatever has the focus;
        // enterPressesTheFocusedPushButton shows that after a click on a key this is the use
        // button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!keyboard->isVisible());
      });
    }
    Save();
    for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      QCOMPARE(ReadFile(file), Fixture(std::string("output/golden/full/") + file));
    }
  }

  // The pages are numbered 0 to 2, and stepping past either end wraps round. An empty focus column
  // sends the key to the main window itself.
  void pageShortcutsSwitchPages_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab") << 0 << "Edit1" << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab from a list") << 0 << "ComboBox1" << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab wraps") << 2 << "Memo1" << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("Ctrl+Shift+Tab") << 1 << "" << int(Qt::Key_Tab) << ctrlShift << 0;
    QTest::newRow("Ctrl+Shift+Backtab wraps")
        << 0 << "Edit2" << int(Qt::Key_Backtab) << ctrlShift << 2;
    QTest::newRow("Ctrl+PageDown") << 1 << "" << int(Qt::Key_PageDown) << ctrl << 2;
    QTest::newRow("Ctrl+PageUp wraps") << 0 << "Edit3" << int(Qt::Key_PageUp) << ctrl << 2;
  }
  void pageShortcutsSwitchPages() {
    QFETCH(int, from);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    auto* pages = Pages();
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    pages->ShowPage(from);
    QWidget* target = focus.isEmpty() ? Window() : Control(qPrintable(focus));
    target->setFocus();
    // Key and modifiers travel through the table as int and are turned back into their Qt types
    // here.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pages->CurrentPage(), to);
    // The tabs take no focus, so they are no stop in the Tab order and the shortcuts are the
    // keyboard's way to another page.
    QCOMPARE(pages->findChild<QTabBar*>(QStringLiteral("Tabs"))->focusPolicy(), Qt::NoFocus);
  }

  // Return, keypad Enter and Space on a binding field act like a click on its pad button.
  // Direction fields have nothing to open, and with Ctrl held Return does not count.
  void enterOnABindingFieldPressesItsButton_data() {
    QTest::addColumn<PadButton>("pad");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("padNumber");  // shown by the keyboard window; empty: none opens
    QTest::newRow("Return on A") << PadButton::A << int(Qt::Key_Return) << 0 << "3";
    QTest::newRow("Space on -") << PadButton::Minus << int(Qt::Key_Space) << 0 << "10";
    QTest::newRow("keypad Enter on L1")
        << PadButton::L1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "1";
    QTest::newRow("Return on U") << PadButton::Up << int(Qt::Key_Return) << 0 << "";
    QTest::newRow("Space on R") << PadButton::Right << int(Qt::Key_Space) << 0 << "";
    QTest::newRow("Ctrl+Return is not Return")
        << PadButton::A << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
  }
  void enterOnABindingFieldPressesItsButton() {
    QFETCH(PadButton, pad);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, padNumber);
    QString shown;
    // Reads the pad number from the keyboard window, then rejects it so that no binding changes.
    // Without an answer the window would stay open and hold up the test.
    ModalWatch watch([&](QWidget* modal) {
      shown = PadNumberField(modal)->text();
      qobject_cast<QDialog*>(modal)->reject();
    });
    BindingField(pad)->setFocus();
    QTest::keyClick(BindingField(pad), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Lets a window that opens late appear, so that the rows expecting none are not passed too
    // early.
    QCoreApplication::processEvents();
    QCOMPARE(watch.Seen(), !padNumber.isEmpty());
    QCOMPARE(shown, padNumber);
  }

  // Return, keypad Enter and Space press the focused push button of either window.
  void enterPressesTheFocusedPushButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
  }
  void enterPressesTheFocusedPushButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // A name is needed here too, or the save would stop before mapper.txt, the file whose presence
    // shows that the button was pressed.
    GameNameField()->setText(QStringLiteral("keen.gpe"));
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    SaveButton()->setFocus();
    QTest::keyClick(SaveButton(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(QFile::exists(QStringLiteral("mapper.txt")));

    Bind(PadButton::A, [&](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("q")), Qt::LeftButton);
      // Clicking a key hands the focus to the use button. In the Space row this matters: Space has
      // to press that button and not be taken as the new choice, which the final key_q confirms.
      QCOMPARE(QApplication::focusWidget(), UseKeyButton(keyboard));
      QTest::keyClick(UseKeyButton(keyboard), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(BindingField(PadButton::A)->text(), QStringLiteral("key_q"));
  }

  // Tab leaves the info text as it leaves any field, and the text stays editable.
  void tabLeavesTheInfoText() {
    // The text is on the last page, and a widget on a hidden page cannot receive the focus.
    Pages()->ShowPage(2);
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    auto* info = qobject_cast<QTextEdit*>(Control("Memo1"));
    QVERIFY(info);
    const QString text = info->toPlainText();
    // The page holds no other field: one stands in for wherever the focus would go next.
    QLineEdit next(Control("TabSheet3"));
    next.show();
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
      info->setFocus();
      QTest::keyClick(info, Qt::Key_Tab, modifiers);
      QCOMPARE(QApplication::focusWidget(), &next);
    }
    // The Tab presses must have moved the focus without putting a tab character into the text.
    QCOMPARE(info->toPlainText(), text);
    info->setFocus();
    QTest::keyClick(info, Qt::Key_X);
    // The caret is still at the start, so the typed letter lands before the whole text.
    QCOMPARE(info->toPlainText(), QStringLiteral("x") + text);
  }

  // A window whose table lost a control it needs stops while being built, naming it.
  void aMissingControlStopsTheWindowByName() {
    // The failing lookup aborts the process, so it runs in a child and the test reads the exit
    // status and the child's output.
    const int status = orvandel::test::RunInChild([] {
      // Keeps the intended abort from leaving a core file behind.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // Sends both streams to one file: the first call empties it, the second appends. If either
      // fails, the child returns 1, which the status check below does not accept.
      if (!std::freopen("said.txt", "w", stdout) || !std::freopen("said.txt", "a", stderr))
        return 1;
      QWidget window;
      window.setObjectName(QStringLiteral("Form1"));
      // A control of the right type but without the name, so the lookup has to fail on the name
      // and not for want of a QLineEdit.
      new QLineEdit(&window);
      orvandel::ui::ControlIndex(window).Require<QLineEdit>("Edit17");
      return 0;
    });
    // An end by signal is reported as 128 plus the signal's number, so 134 for SIGABRT on Linux. A
    // lookup that wrongly returned would give 0.
    QCOMPARE(status, 128 + SIGABRT);
    QVERIFY(ReadFile("said.txt").find("Form1 has no control Edit17") != std::string::npos);
  }

  void windowIconGivesEachSizeAsItsFile() {
    QList<QSize> files;
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    for (const QString& png : QStringLiteral(ORVANDEL_WINDOW_ICON_PNGS).split(u',')) {
      const QImage file(png);
      QVERIFY(!file.isNull());
      files << file.size();
      // The ratio of 1.0 asks for exactly the file's pixels, whatever the scale of the screen.
      const QImage shown = icon.pixmap(file.size(), 1.0).toImage();
      // Both sides are brought to one format, since images in different formats never compare as
      // equal.
      QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
               file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QCOMPARE(files.size(), 6);
    QList<QSize> sizes = icon.availableSizes();
    const auto byWidth = [](QSize a, QSize b) { return a.width() < b.width(); };
    // The icon need not list its sizes in the order of the files, so both lists are sorted by
    // width before they are compared.
    std::sort(files.begin(), files.end(), byWidth);
    std::sort(sizes.begin(), sizes.end(), byWidth);
    QCOMPARE(sizes, files);
    // Between sizes, the next larger file scaled down.
    QCOMPARE(icon.pixmap(QSize(40, 40), 1.0).size(), QSize(40, 40));
  }

  void windowsSitMidScreenOnItsAvailableArea() {
    const bool screen = QGuiApplication::primaryScreen();
    KeyboardWindow keyboard(Binding(), *Window());
    // Without a screen there is nothing to centre on, and both windows stay at the origin.
    QCOMPARE(Window()->pos(), screen ? Placed(290, 247) : QPoint(0, 0));
    QCOMPARE(keyboard.pos(), screen ? Placed(313, 170) : QPoint(0, 0));
  }
};

// The application object has to exist before any widget or icon is used, so it comes first. The
// result of qExec becomes the exit status, which is 0 only if no test failed.
int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
