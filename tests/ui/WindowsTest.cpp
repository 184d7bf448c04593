// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real windows offscreen: typing, clicking, the modal keyboard window and the
// error box, and reads back what the save wrote.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "binding/KeyTable.h"
#include "support/Scratch.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/keyboard_window/PhysicalKeys.h"
#include "ui/layout/ControlIndex.h"
#include "ui/main_window/MainWindow.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/main_window/PadPicture.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/SpeedButton.h"

using orvandel::KeyBinding;
using orvandel::test::Fixture;
using orvandel::test::ReadFile;
using orvandel::test::ScratchDir;
using orvandel::ui::KeyboardWindow;
using orvandel::ui::MainWindow;

namespace {

// Looks through the children at any depth for one with this object name and of type T, so a
// control of another type counts as missing too. qFatal ends the whole run, which is why callers
// use the result without a null check.
template <typename T = QWidget>
T* Find(const QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QLatin1String(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// Runs act on the next modal window once it is up; records that one came.
class ModalWatch {
 public:
  // The watch has to exist before the click that opens the window, because that click does not
  // return while the window's own event loop runs. The zero timer fires inside that nested loop,
  // and so act can work the window while the test's own code is still waiting.
  explicit ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        // Stopped before act runs: act may spin the event loop itself, as QTRY_COMPARE does, and a
        // running timer would then call act again for the same window.
        timer_.stop();
        seen_ = true;
        act_(modal);
      }
    });
    timer_.start(0);
  }
  bool Seen() const { return seen_; }

 private:
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  bool seen_ = false;
};

// What the error box showed, copied while it was up, so that a test can check it after the box has
// closed.
struct ErrorBoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString informative;
  bool titleWhole = false;
};

// Whether a desktop's title bar as wide as the box, laid out by the style, shows the whole
// title: bold in the system's title font, on a bar twice as tall as a line of it.
bool TitleWhole(const QMessageBox* box) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  QStyleOptionTitleBar bar;
  bar.initFrom(box);
  bar.fontMetrics = metrics;
  bar.text = box->windowTitle();
  // The flags name the buttons that take room from the title. With the system menu, minimize,
  // maximize and close buttons all asked for, the label gets what is left beside them.
  bar.titleBarFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  bar.subControls = QStyle::SC_All;
  bar.rect = QRect(0, 0, box->frameGeometry().width(), 2 * metrics.height());
  // The style gives the label's part of the bar. The title counts as whole when its advance in the
  // bold font is no wider than that part.
  const QRect label =
      box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box);
  return label.width() >= metrics.horizontalAdvance(bar.text);
}

// Presses a button of the main window and gives the error box it showed, if any.
std::optional<ErrorBoxSeen> PressAndCatchBox(QAbstractButton* button) {
  // Stays empty when the click shows no box, which is how Save() tells success. The lambda fills
  // it by reference while mouseClick is still running, so it holds its final value when the click
  // returns.
  std::optional<ErrorBoxSeen> seen;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    seen = ErrorBoxSeen{box->windowTitle(),     box->text(),    box->icon(), box->standardButtons(),
                        box->informativeText(), TitleWhole(box)};
    // Ok is clicked after the values are read, since the click closes the box and lets mouseClick
    // return.
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// keyClicks takes Latin-1 only; this types any text, one key event per character.
void Type(QWidget* widget, const QString& text) {
  // A QChar is one UTF-16 unit, so a character above U+FFFF would go out as two presses. The
  // callers' texts, such as "Märchen", hold none. The key code is Key_unknown because the text in
  // the event is what the field takes.
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Where a window lies whose formulas take less from half the available area's size, on the
// primary screen wherever that lies on the desktop.
QPoint Placed(int lessLeft, int lessTop) {
  // With an available area of 1920 x 1053 at (0, 27), Placed(290, 247) gives (0 + 960 - 290, 27 +
  // 526 - 247), which is (670, 306). The halves are whole-number divisions, so an odd size rounds
  // down before the subtraction.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return area.topLeft() + QPoint(area.width() / 2 - lessLeft, area.height() / 2 - lessTop);
}

// A golden file of tests/output/golden with some of its lines replaced, each given as
// "number:text" with @ standing for text.
std::string GoldenWith(const char* golden, const QStringList& replaced, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(Fixture(std::string("output/golden/") + golden));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const QString& row : replaced) {
    // The first colon ends the number, so later colons belong to the line's text.
    const qsizetype colon = row.indexOf(QLatin1Char(':'));
    std::string line = row.mid(colon + 1).toStdString();
    // Replaces the first @ alone and does not search the inserted text, so a pasted text may
    // itself hold an @.
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, text);
    // Rows count from 1 and the vector from 0. A number that is 0, unreadable or past the end of
    // the file makes at() throw instead of changing a wrong line.
    lines.at(row.left(colon).toULongLong() - 1) = line;
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + '\n';
  return joined;
}

QStringList Lines(const char* file) {
  QStringList lines = QString::fromUtf8(ReadFile(file)).split(QLatin1Char('\n'));
  lines.removeLast();  // after the last LF
  return lines;
}

}  // namespace

// QTest runs the private slots as tests, with init() before and cleanup() after each test and each
// data row, so no row sees another's window, chosen key or files. A slot ending in _data fills the
// rows of the test it is named after. The helpers above the slots are ordinary private methods and
// are not run as tests.
class WindowsTest : public QObject {
  Q_OBJECT

 private:
  // The tests name their files by relative path and rely on the scratch directory being the
  // current one while this lives. The members stand in the order they are built, and form_ holds
  // on to what binding_ points at.
  std::unique_ptr<ScratchDir> scratch_;
  std::unique_ptr<KeyBinding> binding_;
  std::unique_ptr<MainWindow> form_;

  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(form_.get(), name); }
  QAbstractButton* Button(const char* name) const {
    return Find<QAbstractButton>(form_.get(), name);
  }
  // Presses the button as a user would and fails if an error box came up. QVERIFY returns from
  // this helper alone, so after a failure the calling test still runs on to its next check.
  void Save() { QVERIFY(!PressAndCatchBox(Button("Button1"))); }

  // The four texts of the full settings record, typed as a user would, ".gpe" by its button.
  void TypeKeensTexts() {
    QTest::keyClicks(Edit("Edit1"), "keen");
    // Appends to the "keen" just typed, which leaves "keen.gpe", the name under which tests look
    // for the launch script.
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    QTest::keyClicks(Edit("Edit17"), "dosbox");
    QTest::keyClicks(Edit("Edit2"), "games/keen");
    QTest::keyClicks(Edit("Edit18"), "KEEN4E.EXE");
  }

  // Pages 2 and 3 are built when first shown: visits each, back to the first.
  void ShowEveryPage() {
    auto* pages = Find<orvandel::ui::PageControl>(form_.get(), "PageControl1");
    // Counts down so that the first page is the last one shown: with three pages it goes 2, 1, 0,
    // and the tests go on from the page they started on.
    for (int page = pages->PageCount() - 1; page >= 0; --page) pages->ShowPage(page);
  }

  // Opens the keyboard window from a pad button and runs act in it.
  void Bind(const char* padButton, const std::function<void(KeyboardWindow*)>& act) {
    // act runs inside the keyboard window's event loop, while the click below is still waiting for
    // that window to close. A failed check in act returns from act alone, and control then comes
    // back here.
    ModalWatch watch([&](QWidget* modal) {
      auto* keyboard = qobject_cast<KeyboardWindow*>(modal);
      QVERIFY(keyboard);
      // The window must be active before act runs, because QApplication::focusWidget() gives a
      // widget of the active window and several acts send their keys to it.
      QTRY_COMPARE(QApplication::activeWindow(), keyboard);
      act(keyboard);
      if (keyboard->isVisible()) keyboard->reject();  // a failed check must not hang the test
    });
    QTest::mouseClick(Button(padButton), Qt::LeftButton);
    // Without this check a button that opens nothing would skip act and with it the checks in it,
    // and the test would pass.
    QVERIFY(watch.Seen());
  }
  // Compares the whole caption, case included, so the callers write "esc" and "pUp" just as the
  // keys show them. With two keys of one caption it gives the first found.
  static QAbstractButton* KeyWithCaption(KeyboardWindow* keyboard, const QString& caption) {
    for (auto* key : keyboard->findChildren<orvandel::ui::SpeedButton*>()) {
      if (key->text() == caption) return key;
    }
    qFatal("no key %s", qPrintable(caption));
  }

 private slots:
  void init() {
    // The directory comes first, so that a file written from here on lands in it. The binding
    // comes before the window, which takes a reference to it.
    scratch_ = std::make_unique<ScratchDir>();
    binding_ = std::make_unique<KeyBinding>();
    form_ = std::make_unique<MainWindow>(*binding_);
    // Without a screen the wait below could not succeed. The window is still built, and tests that
    // need nothing shown can use it.
    if (!QGuiApplication::primaryScreen()) return;  // the run without a screen shows nothing
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    // The reverse of the order in init(): the window goes while the binding it refers to still
    // lives, and the directory goes last.
    form_.reset();
    binding_.reset();
    scratch_.reset();
  }

  void typicalRoadWritesTheThreeFiles() {
    TypeKeensTexts();
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox3"), "4");
    QTest::mouseClick(Find<QCheckBox>(form_.get(), "CheckBox1"), Qt::LeftButton);
    Bind("SpeedButton10", [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      // Both windows have a Button1 and an Edit1, so the lookup starts at the keyboard window.
      // Clicking a key picks it; this button puts the pick into the pad button's field and closes
      // the window.
      QTest::mouseClick(Find<QAbstractButton>(keyboard, "Button1"), Qt::LeftButton);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(Edit("Edit10")->text(), QStringLiteral("key_space"));

    Save();
    const QStringList config = Lines("dosbox.conf");
    QCOMPARE(config.size(), 50);
    QCOMPARE(config[7], QStringLiteral("memsize=4"));
    // The path is "/mnt/sd/", the DosBox Directory "dosbox", a slash and the Game Directory
    // "games/keen". The script's DIRROOT below stops after the first of the two directories.
    QCOMPARE(config[47], QStringLiteral("mount C \"/mnt/sd/dosbox/games/keen\""));
    const QStringList script = Lines("keen.gpe");
    QCOMPARE(script.size(), 7);
    QCOMPARE(script[1], QStringLiteral("DIRROOT=/mnt/sd/dosbox"));
    const QStringList mapper = Lines("mapper.txt");
    QCOMPARE(mapper.size(), 14);
    QCOMPARE(mapper[6], QStringLiteral("key_space \"key 109\""));
  }

  void listsCompleteAndPick_data() {
    // pick is the list index expected after typing, with -1 for no item. shown is the whole text
    // of the box and selected the part of it that completion added.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("saved");  // the line written, or the error box that refuses
    const QString cyclesRefused =
        QStringLiteral("CPU Cycles must be one of the values in its list.");
    // After "2" the box completes to "2000" and selects the added "000", so a further key replaces
    // it. In the next row the second "2" does so and moves the pick from item 5 to item 6, "2200".
    QTest::newRow("2 picks 2000") << "ComboBox1"
                                  << "2" << false << 5 << "2000"
                                  << "000"
                                  << "cycles=2000";
    QTest::newRow("22 picks 2200") << "ComboBox1"
                                   << "22" << false << 6 << "2200"
                                   << "00"
                                   << "cycles=2200";
    // No item starts with the whole text, so nothing is picked and the text stays as typed, with
    // no part selected.
    QTest::newRow("3000 is refused") << "ComboBox1"
                                     << "3000" << false << -1 << "3000"
                                     << "" << cyclesRefused;
    // "1200" starts with "1" as well, but stands below "1000" in the list; the first match wins.
    QTest::newRow("1 picks the top item") << "ComboBox1"
                                          << "1" << false << 0 << "1000"
                                          << "000"
                                          << "cycles=1000";
    // Typing gives "2000" with "000" selected. Backspace deletes the selection and must not
    // complete again, so "2" is left and no item is picked.
    QTest::newRow("backspace clears the pick") << "ComboBox1"
                                               << "2" << true << -1 << "2"
                                               << "" << cyclesRefused;
    // "3" matches no item, so Backspace leaves an empty box. The index is -1 as in the refused
    // rows, but an empty text is accepted and saved as 1800.
    QTest::newRow("emptied text is the default") << "ComboBox1"
                                                 << "3" << true << -1 << ""
                                                 << ""
                                                 << "cycles=1800";
    // The text takes the item's own case, "CPU @ 266Mhz", and not the typed one. The saved column
    // is empty because the test checks this list through the window's settings and not in
    // dosbox.conf.
    QTest::newRow("case ignored") << "ComboBox2"
                                  << "cpu @ 26" << false << 5 << "CPU @ 266Mhz"
                                  << "6Mhz"
                                  << "";
    // The typed text is the whole item already, so there is nothing for completion to add or
    // select.
    QTest::newRow("8 picks 8") << "ComboBox3"
                               << "8" << false << 3 << "8"
                               << ""
                               << "memsize=8";
    QTest::newRow("16 is refused") << "ComboBox3"
                                   << "16" << false << -1 << "16"
                                   << ""
                                   << "Amount of RAM must be one of the values in its list.";
  }
  void listsCompleteAndPick() {
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(bool, backspace);
    QFETCH(int, pick);
    QFETCH(QString, shown);
    QFETCH(QString, selected);
    QFETCH(QString, saved);
    auto* box = Find<QComboBox>(form_.get(), qPrintable(list));
    // Counted before typing. An editable QComboBox by default adds its text to the list on Return,
    // so the Return below would show up as one item more.
    const int items = box->count();
    QTest::keyClicks(box, typed);
    if (backspace) QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->currentIndex(), pick);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(box->lineEdit()->selectedText(), selected);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->count(), items);  // typed text is never added

    // The save needs a game name. With "x" in place, a refusal can come from the list alone.
    QTest::keyClicks(Edit("Edit1"), "x");
    // The error messages end in a full stop and the config lines do not, which is how one column
    // serves both outcomes.
    if (saved.endsWith('.')) {
      // Refused before any file is opened, and the text stays for the user to mend.
      const auto refusal = PressAndCatchBox(Button("Button1"));
      QVERIFY(refusal);
      QCOMPARE(refusal->text, saved);
      QVERIFY(QDir::current().isEmpty());
      QCOMPARE(box->currentText(), shown);
      return;
    }
    Save();
    if (list == "ComboBox2") {
      QCOMPARE(form_->GatherSettings().OverclockChoice, std::optional<int>(pick));
      // The window's own Save() returns the saved record, from which the clock is read: "CPU @
      // 266Mhz" must come out as "266".
      QCOMPARE(form_->Save().OverclockMhz(), std::optional<std::string>("266"));
    } else {
      QVERIFY2(Lines("dosbox.conf").contains(saved), qPrintable(saved));
    }
  }

  void listsPickFromArrowsAndDropDown() {
    auto* cycles = Find<QComboBox>(form_.get(), "ComboBox1");
    // The list starts with no item picked, so the first Down goes to item 0 and the second to item
    // 1, which is 1200.
    QTest::keyClick(cycles, Qt::Key_Down);
    QTest::keyClick(cycles, Qt::Key_Down);
    QCOMPARE(cycles->currentIndex(), 1);

    auto* ram = Find<QComboBox>(form_.get(), "ComboBox3");
    ram->showPopup();
    QAbstractItemView* view = ram->view();
    // The drop-down is a window of its own. A click before it is exposed could miss the item whose
    // place visualRect() gives.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    // The pick may arrive a little after the click, so this waits for it. Row 2 of the list is
    // "4", as the memsize line below confirms.
    QTRY_COMPARE(ram->currentIndex(), 2);

    QTest::keyClicks(Edit("Edit1"), "x");
    Save();
    const QStringList config = Lines("dosbox.conf");
    QVERIFY(config.contains("cycles=1200"));
    QVERIFY(config.contains("memsize=4"));
  }

  // The button does not look at what the field holds: an empty field becomes ".gpe" and "keen.gpe"
  // becomes "keen.gpe.gpe".
  void gpeAppendsEveryTime() {
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral(".gpe"));
    Edit("Edit1")->setText(QStringLiteral("keen.gpe"));
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(Edit("Edit1")->text(), QStringLiteral("keen.gpe.gpe"));
  }

  void previewShowsPathsOnlyWhenPressed() {
    auto* paths = Find<QLabel>(form_.get(), "Label8");
    auto* executable = Find<QLabel>(form_.get(), "Label9");
    QCOMPARE(paths->text(), QStringLiteral(".."));
    QCOMPARE(executable->text(), QStringLiteral(".."));
    QTest::mouseClick(Button("SpeedButton2"), Qt::LeftButton);
    // With both directories empty the path still has its two slashes, one from "/mnt/sd/" and one
    // between the directories.
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QCOMPARE(executable->text(), QString());

    QTest::keyClicks(Edit("Edit17"), "dosbox");
    QTest::keyClicks(Edit("Edit2"), "games/keen");
    QTest::keyClicks(Edit("Edit18"), "KEEN4E.EXE");
    // Typing alone leaves the labels as they were; the next press reads the fields again.
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QTest::mouseClick(Button("SpeedButton2"), Qt::LeftButton);
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd/dosbox/games/keen"));
    QCOMPARE(executable->text(), QStringLiteral("KEEN4E.EXE"));
    // The new path is longer than the ".." the label began with, so the label must have grown for
    // the text to be seen whole.
    QVERIFY(paths->width() >= paths->sizeHint().width());
    QTest::keyClicks(Edit("Edit2"), "2");
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd/dosbox/games/keen"));
  }

  void keyboardWindowOpensForTheButtonsPadNumber() {
    const QPoint place = Placed(313, 170);
    struct Row {
      const char* button;
      QString number;
    };
    // The number is what the window shows in its own Edit1, and it does not follow the button's
    // name: SpeedButton18 stands for 10 and SpeedButton16 for 1.
    for (const Row& row :
         {Row{"SpeedButton10", "3"}, Row{"SpeedButton18", "10"}, Row{"SpeedButton16", "1"}}) {
      Bind(row.button, [&](KeyboardWindow* keyboard) {
        QCOMPARE(Find<QLineEdit>(keyboard, "Edit1")->text(), row.number);
        QCOMPARE(keyboard->pos(), place);
        QCOMPARE(keyboard->windowTitle(), QStringLiteral("Virtual Keyboard"));
        QCOMPARE(keyboard->size(), QSize(618, 265));
        QVERIFY(!(keyboard->windowFlags() & Qt::WindowCloseButtonHint));
        // The focus starts on Button1, which is what lets Return or Space bind without a click.
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(keyboard, "Button1"));
        keyboard->reject();
      });
    }
  }

  void enterActsAsUseKeyAndEscBindsNothing() {
    Bind("SpeedButton10", [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("q")), Qt::LeftButton);
      // Clicking a key must not take the focus from Button1, or the Return below would go to the
      // key instead.
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(keyboard, "Button1"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(Edit("Edit10")->text(), QStringLiteral("key_q"));

    // The pick carries over: Space at once binds key_q again.
    Bind("SpeedButton18",
         [](KeyboardWindow*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); });
    QCOMPARE(Edit("Edit7")->text(), QStringLiteral("key_q"));

    Bind("SpeedButton13", [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("w")), Qt::LeftButton);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!keyboard->isVisible());
    });
    // Closing the window must act like Escape: the field of this pad button stays empty too.
    Bind("SpeedButton15", [](KeyboardWindow* keyboard) { keyboard->close(); });
    QCOMPARE(Edit("Edit15")->text(), QString());
    QCOMPARE(Edit("Edit16")->text(), QString());
    // Cancelling keeps the pick out of the field but does not undo it: the binding object still
    // holds key_w, with which the next keyboard window would start.
    QCOMPARE(binding_->ChosenKey(), "key_w");
  }

  void directionButtonsDoNothing() {
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                             "SpeedButton7", "SpeedButton8", "SpeedButton9"}) {
      // One watch for each button, so that a window opened by an earlier one cannot count for a
      // later one. The watch closes a window that does appear, so that a failing button ends in a
      // message and not in a hang.
      ModalWatch watch([](QWidget* modal) { modal->close(); });
      QTest::mouseClick(Button(name), Qt::LeftButton);
      // When no window opens, no nested event loop runs, and the watch's timer gets its chance to
      // fire here.
      QCoreApplication::processEvents();
      QVERIFY2(!watch.Seen(), name);
    }
    QCOMPARE(Edit("Edit4")->text(), QStringLiteral("key_up"));
    QCOMPARE(form_->GatherSettings().Bindings, orvandel::GameSettings::InitialBindings());
  }

  void errorBoxShowsTheSaveFailure_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("configWritten");
    QTest::addColumn<QString>("informative");
    // The two rows fail at different points. An empty name is noticed after dosbox.conf has been
    // written, when the script is due; a line break is refused before any file is touched.
    QTest::newRow("empty name") << "Edit1"
                                << ""
                                << "I/O error 105." << true
                                << "The launch script needs a Game Name: it is saved under that "
                                   "name.";
    QTest::newRow("line break") << "Edit2"
                                << "games\nkeen"
                                << "Game Directory must not contain a line break or a NUL "
                                   "character."
                                << false << "";
  }
  void errorBoxShowsTheSaveFailure() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, configWritten);
    QFETCH(QString, informative);
    // The other row gets a usable game name, so that the field under test is the one thing wrong.
    if (field != "Edit1") Edit("Edit1")->setText(QStringLiteral("keen.gpe"));
    Edit(qPrintable(field))->setText(text);
    // Completes to "2000". A choice in a list is part of what must still be there after the
    // failure.
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox1"), "2");
    // Settings and geometry are taken before the failing save, to compare with what is left after
    // the box has been closed.
    const auto before = form_->GatherSettings();
    const QRect geometry = form_->geometry();

    const auto box = PressAndCatchBox(Button("Button1"));
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("Orvandel"));
    QCOMPARE(box->text, message);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->informative, informative);
    QVERIFY(box->titleWhole);
    QCOMPARE(QFile::exists("dosbox.conf"), configWritten);
    // Holds in both rows: mapper.txt is written after the script, so a script that fails leaves it
    // out.
    QVERIFY(!QFile::exists("mapper.txt"));

    const auto after = form_->GatherSettings();
    QCOMPARE(after.GameName, before.GameName);
    QCOMPARE(after.GameDir, before.GameDir);
    QCOMPARE(after.CyclesChoice, before.CyclesChoice);
    QCOMPARE(form_->geometry(), geometry);
    QVERIFY(form_->isVisible());
    QCOMPARE(Find<QComboBox>(form_.get(), "ComboBox1")->currentText(), QStringLiteral("2000"));

    // And it keeps working.
    Edit(qPrintable(field))->setText(QStringLiteral("keen.gpe"));
    // In the "line break" row "keen.gpe" has just become the Game Directory. There it is simply a
    // name without a line break, so both rows can save now.
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  void errorBoxNamesTheFileAndTheReason() {
    Edit("Edit1")->setText(QStringLiteral("keen.gpe"));
    // A directory standing where the script should go makes opening that file fail with "Is a
    // directory". Unlike taking away write permission, this also stops a run as root.
    QVERIFY(QDir().mkdir(QStringLiteral("keen.gpe")));
    const auto box = PressAndCatchBox(Button("Button1"));
    QVERIFY(box);
    QCOMPARE(box->text, QStringLiteral("File access denied."));
    QCOMPARE(box->informative, QStringLiteral("While writing %1/keen.gpe: Is a directory")
                                   .arg(QString::fromStdString(scratch_->path().string())));
    QVERIFY(box->titleWhole);
    QVERIFY(!QFile::exists("mapper.txt"));
  }

  void nonAsciiReachesTheFilesAsUtf8() {
    Edit("Edit1")->setText(QStringLiteral("spiel.gpe"));
    Type(Edit("Edit17"), QStringLiteral("Ünter"));
    Type(Edit("Edit2"), QStringLiteral("Spiele/Märchen ßé"));
    Save();
    const std::string config = ReadFile("dosbox.conf");
    // The bytes are spelled out so that the check does not depend on the encoding of this source
    // file. A hex escape takes in any hex digits after it, so the character that follows must not
    // be 0-9 or a-f; here an "n", an "r", a space, a quote or a new escape follows.
    QVERIFY(
        config.find("mount C \"/mnt/sd/\xc3\x9cnter/Spiele/M\xc3\xa4rchen \xc3\x9f\xc3\xa9\"\n") !=
        std::string::npos);
    // The script puts a path with non-ASCII letters in single quotes, where the plain path of
    // typicalRoadWritesTheThreeFiles() stands bare.
    QVERIFY(ReadFile("spiel.gpe").find("DIRROOT='/mnt/sd/\xc3\x9cnter'\n") != std::string::npos);
  }

  void abusedFieldsWriteExactFilesOrShowOneBox_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("box");  // empty: the save succeeds
    // Lines ("number:text", @ for the pasted text) in which the files differ from the golden
    // fresh ones.
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QStringList>("script");
    const QString longText(10000, QLatin1Char('x'));
    // Covers the UTF-8 lengths above one byte: two bytes for the accented letters, three for the
    // CJK characters and four for the last one, which is also a surrogate pair in the QString.
    const QString foreign = QStringLiteral("\u00dcnic\u00f8d\u00e9 \u65e5\u672c \U0001F3AE");
    const QString breaks = QStringLiteral("line one\nline two\r\nthree");
    // Once a directory needs quotes, the script's later uses of the variables are quoted as well,
    // so these two lines change along with the one that holds the text.
    const QStringList quotedUse{"4:cd \"${DIRGAME}\"",
                                "5:\"${DIRROOT}/dosbox\" -conf \"${DIRGAME}/dosbox.conf\""};
    // label is the name the refusal gives the field. The three lists are replacement rows for
    // GoldenWith(), with one set for a script that needs no quotes and one for a script that does.
    struct Field {
      const char* name;
      const char* label;
      QStringList config;
      QStringList plainScript;
      QStringList quotedScript;
    };
    for (const Field& f : {
             Field{"Edit1", "Game Name", {}, {}, {}},
             Field{"Edit17",
                   "DosBox Directory",
                   {"48:mount C \"/mnt/sd/@/\""},
                   {"2:DIRROOT=/mnt/sd/@"},
                   QStringList{"2:DIRROOT='/mnt/sd/@'", "3:DIRGAME=\"${DIRROOT}\"/''"} + quotedUse},
             Field{"Edit2",
                   "Game Directory",
                   {"48:mount C \"/mnt/sd//@\""},
                   {"3:DIRGAME=${DIRROOT}/@"},
                   QStringList{"2:DIRROOT='/mnt/sd/'", "3:DIRGAME=\"${DIRROOT}\"/'@'"} + quotedUse},
             Field{"Edit18", "Game Executable", {"50:@"}, {}, {}},
         }) {
      const QString field = QLatin1String(f.name);
      QTest::addRow("%s line breaks", f.name)
          << field << breaks
          << QStringLiteral("%1 must not contain a line break or a NUL character.").arg(f.label)
          << QStringList() << QStringList();
      // As a game name the long text becomes a file name, and 10000 characters are more than a
      // file system takes for one, hence the error. In the other fields it is written out in full.
      QTest::addRow("%s 10000 characters", f.name)
          << field << longText << (field == "Edit1" ? QStringLiteral("I/O error 206.") : QString())
          << f.config << f.plainScript;
      // A non-ASCII game name succeeds and needs no changed lines, since it just names the script
      // file.
      QTest::addRow("%s non-ASCII", f.name)
          << field << foreign << QString() << f.config << f.quotedScript;
    }
  }
  void abusedFieldsWriteExactFilesOrShowOneBox() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, box);
    QFETCH(QStringList, config);
    QFETCH(QStringList, script);
    // Gives the save a valid name for the rows that test another field. In the Edit1 rows the
    // clear() below removes it again.
    Edit("Edit1")->setText(QStringLiteral("game.gpe"));
    QLineEdit* edit = Edit(qPrintable(field));
    edit->clear();
    // Pasting takes the text through the field's own input, as a user's Ctrl+V would. The
    // comparison after it proves that the field neither cuts the text short nor drops its line
    // breaks.
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), pasted);

    int boxes = 0;
    QString shown;
    ModalWatch watch([&](QWidget* modal) {
      ++boxes;
      shown = qobject_cast<QMessageBox*>(modal)->text();
      modal->close();
    });
    QTest::mouseClick(Button("Button1"), Qt::LeftButton);
    // If no box came, shown is still a null QString, which compares equal to the empty text that
    // stands for success in the data.
    QCOMPARE(shown, box);
    QCOMPARE(boxes, box.isEmpty() ? 0 : 1);
    if (box.isEmpty()) {
      const std::string text = pasted.toUtf8().toStdString();
      // The script is saved under the pasted text when the name is the field under test. Its
      // contents do not hold the name, so fresh/keen.gpe serves as the model for either name.
      const std::string scriptName = field == "Edit1" ? text : "game.gpe";
      QCOMPARE(ReadFile("dosbox.conf"), GoldenWith("fresh/dosbox.conf", config, text));
      QCOMPARE(ReadFile(scriptName), GoldenWith("fresh/keen.gpe", script, text));
      QCOMPARE(ReadFile("mapper.txt"), Fixture("output/golden/fresh/mapper.txt"));
    }

    // The window keeps working.
    edit->setText(field == "Edit1" ? QStringLiteral("game.gpe") : QStringLiteral("ok"));
    // A row that succeeded has already written mapper.txt. Removing it makes the last check prove
    // the second save; where the file is absent, remove() just returns false.
    std::filesystem::remove("mapper.txt");
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  void mainWindowGeometry() {
    QCOMPARE(form_->size(), QSize(572, 475));
    // Equal smallest and largest sizes are what make the window one of fixed size.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Orvandel - "));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Orvandel"));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form_->pos(), Placed(290, 247));

    QCOMPARE(Find(form_.get(), "PageControl1")->geometry(), QRect(8, 8, 561, 457));
    QCOMPARE(Find(form_.get(), "SpeedButton9")->geometry(), QRect(520, 8, 49, 17));
    auto* pages = Find<orvandel::ui::PageControl>(form_.get(), "PageControl1");
    QCOMPARE(pages->CurrentPage(), 0);
    QCOMPARE(pages->Tabs()->count(), 3);
    // SpeedButton9 begins at x = 520 in the same strip as the tabs, so the last tab must end
    // before it.
    QVERIFY(pages->mapTo(form_.get(), pages->Tabs()->geometry().topRight()).x() < 520);

    // What a later page holds shows with it, the first time as every time.
    for (int visit = 0; visit < 2; ++visit) {
      pages->ShowPage(2);
      for (const char* name : {"Memo1", "Image2", "Image3", "Bevel4", "Bevel5"}) {
        QVERIFY2(Find(form_.get(), name)->isVisibleTo(form_.get()), name);
      }
      QVERIFY(!Find(form_.get(), "Edit1")->isVisibleTo(form_.get()));
      pages->ShowPage(1);
      QVERIFY(Find(form_.get(), "Label16")->isVisibleTo(form_.get()));
      QVERIFY(!Find(form_.get(), "Memo1")->isVisibleTo(form_.get()));
      pages->ShowPage(0);
    }
    QCOMPARE(Find<QTextEdit>(form_.get(), "Memo1")->toPlainText().section('\n', 0, 0),
             QStringLiteral("Orvandel"));

    // Page coordinates, as the layout gives them.
    struct Row {
      const char* name;
      QRect place;
    };
    // geometry() is relative to the parent, so these are places on the page and not in the window.
    // Image2 begins at y = -16, above the top of its page, and the page cuts off that part.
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
      QCOMPARE(Find(form_.get(), row.name)->geometry(), row.place);
    }
    QCOMPARE(Find(form_.get(), "Label2")->pos(), QPoint(8, 32));
    // The page is smaller than its PageControl of 561 x 457 by 8 in width and 32 in height, the
    // room kept for the tabs and the frame.
    QCOMPARE(Find(form_.get(), "TabSheet1")->size(), QSize(553, 425));
  }

  void controlsAreFindableAndTabInOrder() {
    struct Row {
      const char* name;
      const char* accessible;
    };
    for (const Row& row : {Row{"Edit1", "Game Name"}, Row{"Edit17", "DosBox Directory"},
                           Row{"Edit2", "Game Directory"}, Row{"Edit18", "Game Executable"},
                           Row{"ComboBox2", "GP2X Overclock"}, Row{"ComboBox1", "CPU Cycles"},
                           Row{"ComboBox3", "Amount of RAM"}, Row{"CheckBox1", "SoundBlaster"},
                           Row{"CheckBox6", "UMB"}, Row{"Edit3", "L1 key"}, Row{"Edit7", "- key"},
                           Row{"Edit16", "Select key"}}) {
      QWidget* control = Find(form_.get(), row.name);
      QCOMPARE(control->accessibleName(), QString::fromLatin1(row.accessible));
      if (qobject_cast<QComboBox*>(control)) {
        QCOMPARE(control->accessibleDescription(), QString::fromLatin1(row.accessible));
      }
    }
    // The buddy ties the label to its field, so that the label's mnemonic, if it has one, leads to
    // the field.
    QCOMPARE(Find<QLabel>(form_.get(), "Label2")->buddy(), Find(form_.get(), "Edit1"));

    for (const auto& pad : orvandel::ui::PadControls()) {
      auto* field = Edit(pad.fieldName);
      QVERIFY(field->isReadOnly());
      // Midlight in place of the usual white sets these fields apart from the ones that take
      // typing.
      QCOMPARE(field->palette().color(QPalette::Base), field->palette().color(QPalette::Midlight));
    }
    // The key is sent to the field directly, and a read-only field must drop it and keep "key_up".
    QTest::keyClicks(Edit("Edit4"), "x");
    QCOMPARE(Edit("Edit4")->text(), QStringLiteral("key_up"));

    form_->activateWindow();
    // focusWidget() is null while no window of the program is active, and the loop below uses it
    // unchecked.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Edit("Edit1")->setFocus();
    QStringList order;
    // 28 controls take the focus, and the 29th name shows that Tab comes back to Edit1. Each name
    // is noted before its Tab is sent, so the list begins with the field focused above.
    for (int i = 0; i < 29; ++i) {
      order << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The order is not that of the screen: Edit17 lies right under Edit1 but comes after Button1.
    QCOMPARE(order.join(' '),
             QStringLiteral("Edit1 Edit2 ComboBox1 ComboBox2 CheckBox1 CheckBox2 CheckBox3 "
                            "CheckBox4 CheckBox5 CheckBox6 Edit3 Edit4 Edit5 Edit6 Edit7 Edit8 "
                            "Edit9 Edit10 Edit11 Edit12 Edit13 Edit14 Edit15 Edit16 Button1 "
                            "Edit17 Edit18 ComboBox3 Edit1"));
  }

  void keyButtonsLieWhereTheTableSays() {
    Bind("SpeedButton17", [](KeyboardWindow* keyboard) {
      for (const auto& key : orvandel::KeyTable()) {
        // control is turned into a std::string first because Find() needs text with a NUL at its
        // end.
        auto* button = Find<QAbstractButton>(keyboard, std::string(key.control).c_str());
        QCOMPARE(button->geometry(), QRect(key.left, key.top, key.width, key.height));
        // Keys that take no focus leave it on Button1, on which
        // enterActsAsUseKeyAndEscBindsNothing() relies.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isCheckable());
      }
      QCOMPARE(Find(keyboard, "Edit1")->geometry(), QRect(488, 200, 121, 21));
      QCOMPARE(Find(keyboard, "Button1")->geometry(), QRect(8, 232, 601, 25));
      QCOMPARE(Find(keyboard, "Edit1")->accessibleName(), QStringLiteral("Pad Number"));
      keyboard->reject();
    });
  }

  // What the user reads: each caption's text, in the control's own font, within the room the
  // control gives it, and a label's text clear of the controls beside it.
  void noCaptionIsClipped() {
    // The controls of the later pages do not exist until those pages are shown, and findChildren()
    // would miss them.
    ShowEveryPage();
    std::vector<QWidget*> windows{form_.get()};
    // Built but not shown: the layout gives its controls their places at once, and the checks
    // below need nothing more.
    KeyboardWindow keyboard(*binding_, *form_);
    windows.push_back(&keyboard);
    QStringList clipped;
    for (QWidget* window : windows) {
      for (auto* button : window->findChildren<QAbstractButton*>()) {
        // A button's caption keeps 2 pixels clear of the 2 pixel edge around its face, a check
        // box's lies right of its indicator. The keyboard's keys need only fit their face: at
        // 100 % their three-letter captions fill the 23 pixel keys of the fixed layout.
        const bool key = window != form_.get() && !qobject_cast<QPushButton*>(button);
        // Four pixels come off either side, two for the edge and two to spare, so a button 31 wide
        // leaves 23 for its caption. Nothing comes off the height.
        QRect room = key ? button->rect() : button->rect().adjusted(4, 0, -4, 0);
        if (qobject_cast<QCheckBox*>(button)) {
          QStyleOptionButton option;
          option.initFrom(button);
          option.text = button->text();
          room = button->style()
                     ->subElementRect(QStyle::SE_CheckBoxContents, &option, button)
                     .intersected(button->rect());
        }
        const QFontMetrics metrics = button->fontMetrics();
        // The width is judged by the advance but the height by the ink, since a whole line of the
        // font would not fit a button that is just 9 pixels high.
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
        // The text's rectangle in the parent's coordinates, the same ones that the siblings'
        // geometry() uses. It takes the text as one line that starts at the top left of the
        // label's contents.
        const QRect text(label->geometry().topLeft() + label->contentsRect().topLeft(),
                         QSize(metrics.horizontalAdvance(label->text()), metrics.height()));
        bool fits = label->contentsRect().width() >= text.width() &&
                    label->contentsRect().height() >= text.height() &&
                    label->parentWidget()->rect().contains(text);
        for (QObject* sibling : label->parentWidget()->children()) {
          auto* other = qobject_cast<QWidget*>(sibling);
          // A control named Bevel may lie around or under a label without hiding it, so it does
          // not count as a neighbour.
          if (!other || other == label || other->objectName().startsWith("Bevel")) continue;
          if (other->geometry().intersects(text)) fits = false;
        }
        if (!fits) clipped << label->objectName();
      }
    }
    // The misfits are gathered first, so that one run names them all with their sizes.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
  }

  // The ink of each label's text, as drawn at the screen's scale, has the size its font
  // gives the text: glyphs drawn smaller than their advances read as letter-spaced.
  void captionsDrawAtTheirFontsSize() {
    ShowEveryPage();
    QStringList wrong;
    for (auto* label : form_->findChildren<QLabel*>()) {
      // Very short texts such as ".." give too little ink to measure. ShowEveryPage() ends on the
      // first page, so isVisibleTo() limits the check to labels shown there.
      if (label->text().size() < 3 || !label->isVisibleTo(form_.get())) continue;
      const QImage image = label->grab().toImage();
      const qreal scale = image.devicePixelRatio();
      // The corner pixel is taken as the background, as no text should reach it.
      const QRgb background = image.pixel(0, 0);
      // The bounds start inside out, so that the first ink pixel sets all four. A label with no
      // ink keeps them so, which gives a negative size and gets it reported.
      int top = image.height(), bottom = -1, left = image.width(), right = -1;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          // The difference from the background counts in either direction, so light text on dark
          // works too. Faint pixels at the edges of smoothed glyphs stay under 64 and are not
          // counted.
          if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 64) {  // any palette
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
          }
        }
      }
      const QRectF expected(label->fontMetrics().tightBoundingRect(label->text()));
      // The picture is in device pixels and the font metrics are not: 20 rows of ink at scale 2
      // are 10 units high.
      const qreal height = (bottom - top + 1) / scale, width = (right - left + 1) / scale;
      // The tolerance grows with the text but has a floor. An expected ink of 80 x 8 may be off by
      // 10 in width and by 2 in height.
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
    QWidget* page = Find(form_.get(), "TabSheet1");
    // Gives 0 for a point inside the rectangle or on its edge. A point 3 to the left of it and 4
    // above it is 5 away.
    const auto distance = [](const QPointF& p, const QRectF& r) {
      const qreal dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
      const qreal dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
      return std::hypot(dx, dy);
    };
    // Gives the widgets whose rectangle lies within that distance of the point. With 0 these are
    // the widgets the point touches.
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
        // The step is a share of the segment: a length of 10 gives steps of .05, which are half a
        // pixel each. For a segment shorter than half a pixel the step is 1, so its two ends are
        // still taken and nothing is divided by zero.
        for (qreal t = 0; t <= 1; t += .5 / std::max(segment.length(), .5)) {
          points.push_back(segment.pointAt(t));
        }
      }
    }
    QSet<QString> joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line's first point belongs to a pad button and its last to a field. Exactly one widget
      // must lie near either end, so a line that ends between two of them fails.
      const auto from = near(lines[i].first(), 2.5, buttons);
      const auto to = near(lines[i].last(), .5, fields);
      QCOMPARE(from.size(), 1);
      QCOMPARE(to.size(), 1);
      auto* button = static_cast<QAbstractButton*>(from[0]);
      // The pairing is read from the controls themselves: a button with the caption "L1" must lead
      // to the field named "L1 key".
      QCOMPARE(to[0]->accessibleName(), button->text() + QStringLiteral(" key"));
      joined << button->text();
      for (const QPointF& dot : dots[i]) {
        // Distance 0 finds the controls this dot touches. The line's own two ends may be among
        // them, and anything else is a crossing.
        for (QWidget* other : near(dot, 0, buttons) + near(dot, 0, fields)) {
          QVERIFY2(other == from[0] || other == to[0],
                   qPrintable(button->text() + " crosses " + other->objectName()));
        }
        for (std::size_t j = 0; j < dots.size(); ++j) {
          if (j == i) continue;
          for (const QPointF& other : dots[j]) {
            // Dots are half a pixel apart along a line, so two lines that cross have dots far
            // closer together than 3 pixels.
            QVERIFY2(QLineF(dot, other).length() >= 3,
                     qPrintable(button->text() + " meets the line of line " + QString::number(j)));
          }
        }
      }
    }
    // A set of captions, so two lines that leave the same button count once. The number is that of
    // the pad fields, Edit3 to Edit16.
    QCOMPARE(joined.size(), 14);
  }

  void bindingFieldsShowTheStartOfTheirKey() {
    Bind("SpeedButton10", [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      QTest::mouseClick(Find<QAbstractButton>(keyboard, "Button1"), Qt::LeftButton);
    });
    // Edit10 has just been filled from the keyboard window, while Edit8 holds its binding from the
    // start, so both ways of setting a field are covered.
    for (const char* name : {"Edit10", "Edit8"}) {
      QLineEdit* field = Edit(name);
      QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) > 30);
      // setText() leaves the cursor at the end, which scrolls a long text to its tail. With the
      // cursor at 0 the field shows the text from its first letter.
      QCOMPARE(field->cursorPosition(), 0);
    }
  }

  void textFieldsShowAnExampleThatIsNeverSaved() {
    struct Row {
      const char* field;
      const char* example;
    };
    for (const Row& row : {Row{"Edit1", "doom.gpe"}, Row{"Edit17", "dosbox"},
                           Row{"Edit2", "games/doom"}, Row{"Edit18", "DOOM.EXE"}}) {
      QLineEdit* field = Edit(row.field);
      QCOMPARE(field->placeholderText(), QString::fromLatin1(row.example));
      // Drawn in grey, not in the colour of typed text.
      const QImage drawn = field->grab().toImage();
      // Leaves out the field's border, 4 units wide on each side and scaled to device pixels: 5 at
      // a ratio of 1.25.
      const int frame = qCeil(4 * drawn.devicePixelRatio());
      int darkest = 255;
      for (int y = frame; y < drawn.height() - frame; ++y) {
        for (int x = frame; x < drawn.width() - frame; ++x) {
          darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        }
      }
      // The darkest pixel inside an empty field tells what was drawn. Above 64 it is lighter than
      // typed black text, and below 224 it shows that an example is there at all.
      QVERIFY2(darkest > 64 && darkest < 224, qPrintable(QString::number(darkest)));
    }
    // Just the name is filled in. If an example stood in for one of the empty fields, the files
    // would differ from the golden ones.
    Edit("Edit1")->setText(QStringLiteral("keen.gpe"));
    Save();
    for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      QCOMPARE(ReadFile(file), Fixture(std::string("output/golden/fresh/") + file));
    }
  }

  // Every control set by hand, every binding picked on the keyboard window, by mouse where
  // the key means something to the window and by the physical key otherwise.
  void everySettingReachesTheFiles() {
    TypeKeensTexts();
    Find<QComboBox>(form_.get(), "ComboBox2")->setCurrentIndex(3);
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox1"), "2000");
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox3"), "4");
    for (int i = 1; i <= 6; ++i) {
      // On the box itself: the rest of a check box's width takes no click.
      QTest::mouseClick(
          Find<QCheckBox>(form_.get(), qPrintable(QStringLiteral("CheckBox%1").arg(i))),
          Qt::LeftButton, {}, QPoint(6, 8));
    }
    // A row with a caption is a click on that key, and its key code is not used. Space, Enter and
    // Esc are done this way because, pressed, they would confirm or close the window instead of
    // being picked.
    struct Row {
      const char* pad;
      const char* caption;  // clicked; else the key pressed
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    };
    for (const Row& row : {
             Row{"SpeedButton13", nullptr, Qt::Key_Control, Qt::ControlModifier},
             Row{"SpeedButton12", nullptr, Qt::Key_Alt, Qt::AltModifier},
             Row{"SpeedButton10", "Space Bar", Qt::Key_unknown, {}},
             Row{"SpeedButton11", "Enter", Qt::Key_unknown, {}},
             Row{"SpeedButton14", "esc", Qt::Key_unknown, {}},
             Row{"SpeedButton15", nullptr, Qt::Key_F1, {}},
             Row{"SpeedButton16", nullptr, Qt::Key_Minus, Qt::KeypadModifier},
             Row{"SpeedButton17", nullptr, Qt::Key_Slash, Qt::KeypadModifier},
             Row{"SpeedButton18", nullptr, Qt::Key_N, {}},
             Row{"SpeedButton19", nullptr, Qt::Key_Y, {}},
         }) {
      Bind(row.pad, [&](KeyboardWindow* keyboard) {
        if (row.caption) {
          QTest::mouseClick(KeyWithCaption(keyboard, QLatin1String(row.caption)), Qt::LeftButton);
        } else {
          // The key goes to the focused Button1, and the window must pick it from there. The
          // keypad modifier is what tells the keypad's minus and slash from those of the main
          // block.
          QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        }
        // Binds the pick, whichever of the two ways it was made.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!keyboard->isVisible());
      });
    }
    Save();
    for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      QCOMPARE(ReadFile(file), Fixture(std::string("output/golden/full/") + file));
    }
  }

  void pageShortcutsSwitchPages_data() {
    // from and to are page indexes, counted from 0. An empty focus sends the key to the window
    // itself.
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
    // Qt reports Shift+Tab as Key_Backtab on many platforms and as Key_Tab with Shift on others,
    // so both forms have a row.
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
    auto* pages = Find<orvandel::ui::PageControl>(form_.get(), "PageControl1");
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // The page is shown before the focus is set, because a control of a later page does not exist
    // until then.
    pages->ShowPage(from);
    QWidget* target = focus.isEmpty() ? form_.get() : Find(form_.get(), qPrintable(focus));
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pages->CurrentPage(), to);
    // The tabs never take the focus, so the shortcuts have to work from the controls and the
    // window, as the rows test.
    QCOMPARE(pages->Tabs()->focusPolicy(), Qt::NoFocus);
  }

  void enterOnABindingFieldPressesItsButton_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("padNumber");  // shown by the keyboard window; empty: none opens
    // Fields whose pad button can be bound open the keyboard window with that button's number. U
    // and R have direction buttons that open nothing, so their fields do not react either.
    QTest::newRow("Return on A") << "Edit10" << int(Qt::Key_Return) << 0 << "3";
    QTest::newRow("Space on -") << "Edit7" << int(Qt::Key_Space) << 0 << "10";
    QTest::newRow("keypad Enter on L1")
        << "Edit3" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "1";
    QTest::newRow("Return on U") << "Edit4" << int(Qt::Key_Return) << 0 << "";
    QTest::newRow("Space on R") << "Edit8" << int(Qt::Key_Space) << 0 << "";
    QTest::newRow("Ctrl+Return is not Return")
        << "Edit10" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
  }
  void enterOnABindingFieldPressesItsButton() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, padNumber);
    QString shown;
    ModalWatch watch([&](QWidget* modal) {
      // This is the keyboard window's own Edit1, the pad number, and not the game name of the main
      // window.
      shown = Find<QLineEdit>(modal, "Edit1")->text();
      qobject_cast<QDialog*>(modal)->reject();
    });
    Edit(qPrintable(field))->setFocus();
    QTest::keyClick(Edit(qPrintable(field)), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // For the rows in which nothing opens, this lets the watch's timer run once, so that a window
    // opened without blocking would still be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(watch.Seen(), !padNumber.isEmpty());
    QCOMPARE(shown, padNumber);
  }

  void physicalKeysPickTheirKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inNumberField");
    QTest::addColumn<QString>("chosen");  // the key picked; empty: none
    const int shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    struct Row {
      const char* name;
      Qt::Key key;
      int modifiers;
      const char* text;
      const char* chosen;
    };
    // The key that Qt reports depends on Shift and Num Lock, but the pick must follow the physical
    // key. Shift+1 arrives as Key_Exclam and must give key_1. Key_Home with the keypad modifier is
    // the keypad's 7, and without it the real Home key.
    for (const Row& row : {
             Row{"q", Qt::Key_Q, 0, "q", "key_q"},
             Row{"Shift+Q", Qt::Key_Q, shift, "Q", "key_q"},
             Row{"5", Qt::Key_5, 0, "5", "key_5"},
             Row{"Shift+1 is the 1 key", Qt::Key_Exclam, shift, "!", "key_1"},
             Row{"Shift+; is the ; key", Qt::Key_Colon, shift, ":", "key_semicolon"},
             Row{"keypad 5", Qt::Key_5, keypad, "5", "key_kp_5"},
             Row{"keypad 7 without Num Lock", Qt::Key_Home, keypad, "", "key_kp_7"},
             Row{"Home", Qt::Key_Home, 0, "", "key_home"},
             Row{"keypad divide", Qt::Key_Slash, keypad, "/", "key_kp_divide"},
             Row{"keypad plus", Qt::Key_Plus, keypad, "+", "key_kp_plus"},
             Row{"F12", Qt::Key_F12, 0, "", "key_f12"},
             Row{"Backspace", Qt::Key_Backspace, 0, "", "key_bspace"},
             Row{"Shift", Qt::Key_Shift, shift, "", "key_lshift"},
             Row{"AltGr", Qt::Key_AltGr, 0, "", "key_ralt"},
             Row{"Caps Lock", Qt::Key_CapsLock, 0, "", "key_capslock"},
             Row{"Up arrow picks nothing", Qt::Key_Up, 0, "", ""},
             Row{"grave accent picks nothing", Qt::Key_QuoteLeft, 0, "`", ""},
             Row{"Menu picks nothing", Qt::Key_Menu, 0, "", ""},
         }) {
      QTest::newRow(row.name) << int(row.key) << row.modifiers << row.text << false << row.chosen;
    }
    // Stands apart because the focus is in the number field: the digit must both go into the field
    // and pick its key.
    QTest::newRow("typed into the number field") << int(Qt::Key_7) << 0 << "7" << true << "key_7";
  }
  void physicalKeysPickTheirKey() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, inNumberField);
    QFETCH(QString, chosen);
    Bind("SpeedButton10", [&](KeyboardWindow* keyboard) {
      auto* number = Find<QLineEdit>(keyboard, "Edit1");
      // Tab moves the focus from Button1 to the number field.
      if (inNumberField) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), inNumberField ? number : Find(keyboard, "Button1"));
      // Sent as an event with both key and text, since the rows pair them in ways that the key
      // alone does not give, such as no text for the keypad's 7 without Num Lock.
      QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key(key), text,
                          Qt::KeyboardModifiers(modifiers));
      QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key(key), text,
                          Qt::KeyboardModifiers(modifiers));
      QVERIFY(keyboard->isVisible());
      // With the number selected, typing "7" replaces the "3". In the other rows the key must
      // leave the number alone.
      QCOMPARE(number->text(), inNumberField ? text : QStringLiteral("3"));  // Tab selects all
      QTest::mouseClick(Find<QAbstractButton>(keyboard, "Button1"), Qt::LeftButton);
    });
    // init() gives each row a new binding object with nothing picked, so a key that picks nothing
    // leaves the field empty even after Button1 was pressed.
    QCOMPARE(Edit("Edit10")->text(), chosen);
  }

  // Does with physical keys what the click on "w" and Escape do in
  // enterActsAsUseKeyAndEscBindsNothing(): the key is picked, but the field stays empty.
  void escapeClosesTheKeyboardAndAppliesNothing() {
    Bind("SpeedButton10", [](KeyboardWindow* keyboard) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(Edit("Edit10")->text(), QString());
    QCOMPARE(binding_->ChosenKey(), "key_w");
  }

  // X keycodes (evdev plus 8) tell the right-hand modifiers where the platform has them.
  void rightModifiersByKeycode_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<bool>("xkb");
    QTest::addColumn<QString>("name");
    // Qt gives the left and the right modifier the same key code, so the keycode decides. Right
    // Shift is 54 in evdev, and 54 + 8 is 62.
    QTest::newRow("left Shift") << int(Qt::Key_Shift) << 50u << true << "key_lshift";
    QTest::newRow("right Shift") << int(Qt::Key_Shift) << 62u << true << "key_rshift";
    QTest::newRow("left Ctrl") << int(Qt::Key_Control) << 37u << true << "key_lctrl";
    QTest::newRow("right Ctrl") << int(Qt::Key_Control) << 105u << true << "key_rctrl";
    QTest::newRow("left Alt") << int(Qt::Key_Alt) << 64u << true << "key_lalt";
    QTest::newRow("right Alt") << int(Qt::Key_Alt) << 108u << true << "key_ralt";
    // The same 62 as for right Shift, but with xkb false the number means nothing and must be
    // ignored.
    QTest::newRow("no keycodes: the left one")
        << int(Qt::Key_Shift) << 62u << false << "key_lshift";
  }
  void rightModifiersByKeycode() {
    QFETCH(int, key);
    QFETCH(uint, keycode);
    QFETCH(bool, xkb);
    QFETCH(QString, name);
    // The string_view points into a temporary string that lives until the end of this comparison,
    // so it must not be moved into a variable of its own.
    QCOMPARE(orvandel::ui::KeyNameOf(key, {}, keycode, xkb),
             std::optional<std::string_view>(name.toStdString()));
  }

  void keyButtonsAreSpokenInWords() {
    Bind("SpeedButton17", [](KeyboardWindow* keyboard) {
      // Each line of the fixture holds a control name, a tab and the words a screen reader should
      // say for it.
      std::istringstream fixture(Fixture("ui/key_spoken_names.tsv"));
      int rows = 0;
      for (std::string line; std::getline(fixture, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        auto* key = Find(keyboard, line.substr(0, tab).c_str());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(key);
        QCOMPARE(spoken->role(), QAccessible::Button);
        QCOMPARE(spoken->text(QAccessible::Name), QString::fromStdString(line.substr(tab + 1)));
        ++rows;
      }
      // Without the count, a fixture that was empty or lacked some keys would still pass.
      QCOMPARE(rows, int(orvandel::kKeyButtonCount));
      QCOMPARE(KeyWithCaption(keyboard, QStringLiteral("pUp"))->objectName(),
               QStringLiteral("SpeedButton83"));

      // The small squares of the function-key row are decoration, not controls.
      QAccessibleInterface* window = QAccessible::queryAccessibleInterface(keyboard);
      // Goes by what accessibility tools are offered, not by the widgets: a square may exist as a
      // widget but must not turn up among these children.
      for (int i = 0; i < window->childCount(); ++i) {
        const QRect place = window->child(i)->rect();
        QVERIFY2(place.size() != QSize(9, 9),
                 qPrintable(window->child(i)->text(QAccessible::Name)));
      }
      keyboard->reject();
    });
  }

  // A window whose table lost a control it needs stops while being built, naming it.
  void aMissingControlStopsTheWindowByName() {
    // Runs in a child process because the expected outcome is an abort, which would end the whole
    // test program here.
    const int status = orvandel::test::RunInChild([] {
      // The abort is intended, so the child sets the core file limit to 0 and leaves no core file
      // behind.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // stdout empties the file and stderr then appends to it, so the message is caught whichever
      // stream carries it. A failure here returns 1, which the check below tells from the abort.
      if (!std::freopen("said.txt", "w", stdout) || !std::freopen("said.txt", "a", stderr))
        return 1;
      QWidget window;
      window.setObjectName(QStringLiteral("Form1"));
      // A line edit without the name asked for, so the type alone must not be enough to satisfy
      // Require().
      new QLineEdit(&window);
      orvandel::ui::ControlIndex(window).Require<QLineEdit>("Edit17");
      return 0;
    });
    // A process ended by a signal is reported as 128 plus the signal's number, as shells do it.
    // Had Require() returned, the status would be 0.
    QCOMPARE(status, 128 + SIGABRT);
    QVERIFY(ReadFile("said.txt").find("Form1 has no control Edit17") != std::string::npos);
  }

  void windowIconGivesEachSizeAsItsFile() {
    QList<QSize> files;
    QDirIterator pngs(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                      QDirIterator::Subdirectories);
    const QIcon icon = QApplication::windowIcon();
    while (pngs.hasNext()) {
      const QImage file(pngs.next());
      QVERIFY(!file.isNull());
      files << file.size();
      // Asks for the icon at just this file's size. The pixels must be those of the file itself,
      // not of another size scaled to fit.
      const QImage shown = icon.pixmap(file.size(), 1.0).toImage();
      // Both pictures are brought to one format first, since a picture that went through a pixmap
      // may come back in another one, and images of different formats do not compare equal.
      QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
               file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Also makes sure that the loop ran: with no icons found, the comparisons in it would never
    // have been made.
    QCOMPARE(files.size(), 6);
    QList<QSize> sizes = icon.availableSizes();
    const auto byWidth = [](QSize a, QSize b) { return a.width() < b.width(); };
    // The directory and the icon may list their sizes in different orders, so both lists are
    // sorted by width before they are compared.
    std::sort(files.begin(), files.end(), byWidth);
    std::sort(sizes.begin(), sizes.end(), byWidth);
    QCOMPARE(sizes, files);
    // Between sizes, the next larger file scaled down.
    QCOMPARE(icon.pixmap(QSize(40, 40), 1.0).size(), QSize(40, 40));
  }

  void windowsSitMidScreenOnItsAvailableArea() {
    // The pointer as a bool. The conditionals below keep Placed() from being called without a
    // screen, because it uses the primary screen unchecked.
    const bool screen = QGuiApplication::primaryScreen();
    KeyboardWindow keyboard(*binding_, *form_);
    QCOMPARE(form_->pos(), screen ? Placed(290, 247) : QPoint(0, 0));
    QCOMPARE(keyboard.pos(), screen ? Placed(313, 170) : QPoint(0, 0));
  }
};

int main(int argc, char** argv) {
  // The program's own application object, which has to exist before any widget is built. The tests
  // read the application name and the window icon from it.
  orvandel::ui::Application application(argc, argv);
  WindowsTest test;
  // Gives the number of failed tests as the exit status, so 0 means that the run passed.
  return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
