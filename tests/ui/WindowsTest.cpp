// Drives the real windows offscreen: typing, clicking, the modal keyboard window and the
// error box, and reads back what the save wrote.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "binding/KeyTable.h"
#include "output/GameFiles.h"
#include "support/Scratch.h"
#include "ui/Application.h"
#include "ui/ControlTable.h"
#include "ui/PageControl.h"
#include "ui/SpeedButton.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using orvandel::KeyBinding;
using orvandel::test::Fixture;
using orvandel::test::ReadFile;
using orvandel::test::ScratchDir;
using orvandel::ui::TForm1;
using orvandel::ui::TForm2;

namespace {

template <typename T = QWidget>
T* Find(const QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QLatin1String(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// Runs act on the next modal window once it is up; records that one came.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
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

struct ErrorBoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Presses a button of the main window and gives the error box it showed, if any.
std::optional<ErrorBoxSeen> PressAndCatchBox(QAbstractButton* button) {
  std::optional<ErrorBoxSeen> seen;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    seen = ErrorBoxSeen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// keyClicks takes Latin-1 only; this types any text, one key event per character.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Where a window lies whose formulas take less from half the available area's size, on the
// primary screen wherever that lies on the desktop.
QPoint Placed(int lessLeft, int lessTop) {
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
    const qsizetype colon = row.indexOf(QLatin1Char(':'));
    std::string line = row.mid(colon + 1).toStdString();
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, text);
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

class WindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScratchDir> scratch_;
  std::unique_ptr<KeyBinding> binding_;
  std::unique_ptr<TForm1> form_;

  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(form_.get(), name); }
  QAbstractButton* Button(const char* name) const {
    return Find<QAbstractButton>(form_.get(), name);
  }
  void Save() { QVERIFY(!PressAndCatchBox(Button("Button1"))); }

  // Opens the keyboard window from a pad button and runs act in it.
  void Bind(const char* padButton, const std::function<void(TForm2*)>& act) {
    ModalWatch watch([&](QWidget* modal) {
      auto* keyboard = qobject_cast<TForm2*>(modal);
      QVERIFY(keyboard);
      QTRY_COMPARE(QApplication::activeWindow(), keyboard);
      act(keyboard);
      if (keyboard->isVisible()) keyboard->reject();  // a failed check must not hang the test
    });
    QTest::mouseClick(Button(padButton), Qt::LeftButton);
    QVERIFY(watch.Seen());
  }
  static QAbstractButton* KeyWithCaption(TForm2* keyboard, const QString& caption) {
    for (auto* key : keyboard->findChildren<orvandel::ui::SpeedButton*>()) {
      if (key->text() == caption) return key;
    }
    qFatal("no key %s", qPrintable(caption));
  }

 private slots:
  void init() {
    scratch_ = std::make_unique<ScratchDir>();
    binding_ = std::make_unique<KeyBinding>();
    form_ = std::make_unique<TForm1>(*binding_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    form_.reset();
    binding_.reset();
    scratch_.reset();
  }

  void typicalRoadWritesTheThreeFiles() {
    QTest::keyClicks(Edit("Edit1"), "keen");
    QTest::mouseClick(Button("SpeedButton1"), Qt::LeftButton);
    QTest::keyClicks(Edit("Edit17"), "dosbox");
    QTest::keyClicks(Edit("Edit2"), "games/keen");
    QTest::keyClicks(Edit("Edit18"), "KEEN4E.EXE");
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox3"), "4");
    QTest::mouseClick(Find<QCheckBox>(form_.get(), "CheckBox1"), Qt::LeftButton);
    Bind("SpeedButton10", [](TForm2* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      QTest::mouseClick(Find<QAbstractButton>(keyboard, "Button1"), Qt::LeftButton);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(Edit("Edit10")->text(), QStringLiteral("key_space"));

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

  void listsCompleteAndPick_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("saved");  // the line written, or the error box that refuses
    const QString cyclesRefused =
        QStringLiteral("CPU Cycles must be one of the values in its list.");
    QTest::newRow("2 picks 2000") << "ComboBox1"
                                  << "2" << false << 5 << "2000"
                                  << "000"
                                  << "cycles=2000";
    QTest::newRow("22 picks 2200") << "ComboBox1"
                                   << "22" << false << 6 << "2200"
                                   << "00"
                                   << "cycles=2200";
    QTest::newRow("3000 is refused") << "ComboBox1"
                                     << "3000" << false << -1 << "3000"
                                     << "" << cyclesRefused;
    QTest::newRow("1 picks the top item") << "ComboBox1"
                                          << "1" << false << 0 << "1000"
                                          << "000"
                                          << "cycles=1000";
    QTest::newRow("backspace clears the pick") << "ComboBox1"
                                               << "2" << true << -1 << "2"
                                               << "" << cyclesRefused;
    QTest::newRow("emptied text is the default") << "ComboBox1"
                                                 << "3" << true << -1 << ""
                                                 << ""
                                                 << "cycles=1800";
    QTest::newRow("case ignored") << "ComboBox2"
                                  << "cpu @ 26" << false << 5 << "CPU @ 266Mhz"
                                  << "6Mhz"
                                  << "";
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
    const int items = box->count();
    QTest::keyClicks(box, typed);
    if (backspace) QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->currentIndex(), pick);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(box->lineEdit()->selectedText(), selected);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->count(), items);  // typed text is never added

    QTest::keyClicks(Edit("Edit1"), "x");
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
      QCOMPARE(form_->Save().OverclockMhz(), std::optional<std::string>("266"));
    } else {
      QVERIFY2(Lines("dosbox.conf").contains(saved), qPrintable(saved));
    }
  }

  void listsPickFromArrowsAndDropDown() {
    auto* cycles = Find<QComboBox>(form_.get(), "ComboBox1");
    QTest::keyClick(cycles, Qt::Key_Down);
    QTest::keyClick(cycles, Qt::Key_Down);
    QCOMPARE(cycles->currentIndex(), 1);

    auto* ram = Find<QComboBox>(form_.get(), "ComboBox3");
    ram->showPopup();
    QAbstractItemView* view = ram->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    QTRY_COMPARE(ram->currentIndex(), 2);

    QTest::keyClicks(Edit("Edit1"), "x");
    Save();
    const QStringList config = Lines("dosbox.conf");
    QVERIFY(config.contains("cycles=1200"));
    QVERIFY(config.contains("memsize=4"));
  }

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
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QCOMPARE(executable->text(), QString());

    QTest::keyClicks(Edit("Edit17"), "dosbox");
    QTest::keyClicks(Edit("Edit2"), "games/keen");
    QTest::keyClicks(Edit("Edit18"), "KEEN4E.EXE");
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd//"));
    QTest::mouseClick(Button("SpeedButton2"), Qt::LeftButton);
    QCOMPARE(paths->text(), QStringLiteral("/mnt/sd/dosbox/games/keen"));
    QCOMPARE(executable->text(), QStringLiteral("KEEN4E.EXE"));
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
    for (const Row& row :
         {Row{"SpeedButton10", "3"}, Row{"SpeedButton18", "10"}, Row{"SpeedButton16", "1"}}) {
      Bind(row.button, [&](TForm2* keyboard) {
        QCOMPARE(Find<QLineEdit>(keyboard, "Edit1")->text(), row.number);
        QCOMPARE(keyboard->pos(), place);
        QCOMPARE(keyboard->windowTitle(), QStringLiteral("Virtual Keyboard"));
        QCOMPARE(keyboard->size(), QSize(618, 265));
        QVERIFY(!(keyboard->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(keyboard, "Button1"));
        keyboard->reject();
      });
    }
  }

  void enterActsAsUseKeyAndEscBindsNothing() {
    Bind("SpeedButton10", [](TForm2* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("q")), Qt::LeftButton);
      QCOMPARE(QApplication::focusWidget(), Find<QWidget>(keyboard, "Button1"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(Edit("Edit10")->text(), QStringLiteral("key_q"));

    // The pick carries over: Space at once binds key_q again.
    Bind("SpeedButton18",
         [](TForm2*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); });
    QCOMPARE(Edit("Edit7")->text(), QStringLiteral("key_q"));

    Bind("SpeedButton13", [](TForm2* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("w")), Qt::LeftButton);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!keyboard->isVisible());
    });
    Bind("SpeedButton15", [](TForm2* keyboard) { keyboard->close(); });
    QCOMPARE(Edit("Edit15")->text(), QString());
    QCOMPARE(Edit("Edit16")->text(), QString());
    QCOMPARE(binding_->ChosenKey(), "key_w");
  }

  void directionButtonsDoNothing() {
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                             "SpeedButton7", "SpeedButton8", "SpeedButton9"}) {
      ModalWatch watch([](QWidget* modal) { modal->close(); });
      QTest::mouseClick(Button(name), Qt::LeftButton);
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
    QTest::newRow("empty name") << "Edit1"
                                << ""
                                << "I/O error 105." << true;
    QTest::newRow("line break") << "Edit2"
                                << "games\nkeen"
                                << "Game Directory must not contain a line break or a NUL "
                                   "character."
                                << false;
  }
  void errorBoxShowsTheSaveFailure() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, configWritten);
    if (field != "Edit1") Edit("Edit1")->setText(QStringLiteral("keen.gpe"));
    Edit(qPrintable(field))->setText(text);
    QTest::keyClicks(Find<QComboBox>(form_.get(), "ComboBox1"), "2");
    const auto before = form_->GatherSettings();
    const QRect geometry = form_->geometry();

    const auto box = PressAndCatchBox(Button("Button1"));
    QVERIFY(box);
    QCOMPARE(box->title, QStringLiteral("Orvandel"));
    QCOMPARE(box->text, message);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(QFile::exists("dosbox.conf"), configWritten);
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
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  void nonAsciiReachesTheFilesAsUtf8() {
    Edit("Edit1")->setText(QStringLiteral("spiel.gpe"));
    Type(Edit("Edit17"), QStringLiteral("Ünter"));
    Type(Edit("Edit2"), QStringLiteral("Spiele/Märchen ßé"));
    Save();
    const std::string config = ReadFile("dosbox.conf");
    QVERIFY(
        config.find("mount C \"/mnt/sd/\xc3\x9cnter/Spiele/M\xc3\xa4rchen \xc3\x9f\xc3\xa9\"\n") !=
        std::string::npos);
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
    const QString foreign = QStringLiteral("\u00dcnic\u00f8d\u00e9 \u65e5\u672c \U0001F3AE");
    const QString breaks = QStringLiteral("line one\nline two\r\nthree");
    const QStringList quotedUse{"4:cd \"${DIRGAME}\"",
                                "5:\"${DIRROOT}/dosbox\" -conf \"${DIRGAME}/dosbox.conf\""};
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
      QTest::addRow("%s 10000 characters", f.name)
          << field << longText << (field == "Edit1" ? QStringLiteral("I/O error 206.") : QString())
          << f.config << f.plainScript;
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
    Edit("Edit1")->setText(QStringLiteral("game.gpe"));
    QLineEdit* edit = Edit(qPrintable(field));
    edit->clear();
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
    QCOMPARE(shown, box);
    QCOMPARE(boxes, box.isEmpty() ? 0 : 1);
    if (box.isEmpty()) {
      const std::string text = pasted.toUtf8().toStdString();
      const std::string scriptName = field == "Edit1" ? text : "game.gpe";
      QCOMPARE(ReadFile("dosbox.conf"), GoldenWith("fresh/dosbox.conf", config, text));
      QCOMPARE(ReadFile(scriptName), GoldenWith("fresh/keen.gpe", script, text));
      QCOMPARE(ReadFile("mapper.txt"), Fixture("output/golden/fresh/mapper.txt"));
    }

    // The window keeps working.
    edit->setText(field == "Edit1" ? QStringLiteral("game.gpe") : QStringLiteral("ok"));
    std::filesystem::remove("mapper.txt");
    Save();
    QVERIFY(QFile::exists("mapper.txt"));
  }

  void mainWindowGeometry() {
    QCOMPARE(form_->size(), QSize(572, 475));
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
    QVERIFY(pages->mapTo(form_.get(), pages->Tabs()->geometry().topRight()).x() < 520);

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
      QCOMPARE(Find(form_.get(), row.name)->geometry(), row.place);
    }
    QCOMPARE(Find(form_.get(), "Label2")->pos(), QPoint(8, 32));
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
    QCOMPARE(Find<QLabel>(form_.get(), "Label2")->buddy(), Find(form_.get(), "Edit1"));

    for (const auto& pad : orvandel::ui::PadControls()) {
      auto* field = Edit(pad.fieldName);
      QVERIFY(field->isReadOnly());
      QCOMPARE(field->palette().color(QPalette::Base), field->palette().color(QPalette::Midlight));
    }
    QTest::keyClicks(Edit("Edit4"), "x");
    QCOMPARE(Edit("Edit4")->text(), QStringLiteral("key_up"));

    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Edit("Edit1")->setFocus();
    QStringList order;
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

  void keyButtonsLieWhereTheTableSays() {
    Bind("SpeedButton17", [](TForm2* keyboard) {
      for (const auto& key : orvandel::KeyTable()) {
        auto* button = Find<QAbstractButton>(keyboard, std::string(key.control).c_str());
        QCOMPARE(button->geometry(), QRect(key.left, key.top, key.width, key.height));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isCheckable());
      }
      QCOMPARE(Find(keyboard, "Edit1")->geometry(), QRect(488, 200, 121, 21));
      QCOMPARE(Find(keyboard, "Button1")->geometry(), QRect(8, 232, 601, 25));
      QCOMPARE(Find(keyboard, "Edit1")->accessibleName(), QStringLiteral("Pad Number"));
      keyboard->reject();
    });
  }

  void noCaptionIsClipped() {
    std::vector<QWidget*> windows{form_.get()};
    TForm2 keyboard(*binding_, *form_);
    windows.push_back(&keyboard);
    for (QWidget* window : windows) {
      for (auto* button : window->findChildren<QAbstractButton*>()) {
        // A speed button draws its caption over its whole face, a push button inside its
        // frame, a check box right of its indicator.
        int room = button->width() - (qobject_cast<QPushButton*>(button) ? 8 : 0);
        if (qobject_cast<QCheckBox*>(button)) {
          QStyleOptionButton option;
          option.initFrom(button);
          option.text = button->text();
          room = button->style()
                     ->subElementRect(QStyle::SE_CheckBoxContents, &option, button)
                     .intersected(button->rect())
                     .width();
        }
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 needs %2, has %3")
                                                .arg(button->objectName())
                                                .arg(needed)
                                                .arg(room)));
      }
      for (auto* label : window->findChildren<QLabel*>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
      }
    }
  }
};

int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  WindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
