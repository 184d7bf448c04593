// SPDX-License-Identifier: GPL-3.0-or-later
// Trying the game from the real main window, with a stub in DOSBox's place that records what
// it was given: F5, the legend beside the window, the end of the try and the refusals.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "WindowDriver.h"
#include "output/Fixtures.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "trial/TryFixtures.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/legend_window/LegendWindow.h"
#include "ui/main_window/MainWindow.h"

using orvandel::Field;
using orvandel::GameSettings;
using orvandel::PadButton;
using orvandel::PadButtons;
using orvandel::ui::KeyboardWindow;
using namespace orvandel::test;
namespace fs = std::filesystem;
namespace ui = orvandel::ui;

namespace {

// Every error box that comes up while it lives, each closed with OK.
class BoxRecorder {
 public:
  // The zero timer also fires inside a modal box's own event loop, so a box that blocks the code
  // under test is read and closed while that code waits. Windows that are not message boxes are
  // left open. The recorder must exist before the action that may raise a box.
  BoxRecorder() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // The box is read before the click below, because closing it may end its life.
      boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                        box->informativeText()});
      // OK is the button that ends the box, so a recorded box has to offer it.
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(0);
  }
  // The list grows while events run, so a test can poll it through this reference for as long as
  // the recorder lives.
  const std::vector<ErrorBoxSeen>& Boxes() const { return boxes_; }

 private:
  QTimer timer_;
  std::vector<ErrorBoxSeen> boxes_;
};

// Splits at LF and keeps the other bytes. "a\nb\n" gives two lines, a last line without LF still
// counts, and a file that cannot be opened gives an empty list.
std::vector<std::string> FileLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Each test gets its own window, save folder and outside folder from init(). A test writes a stub,
// presses F5, then compares the stub's record with what the window should have handed over.
// Waiting goes through the event loop, since the window must go on handling events while the stub
// runs.
class TryWindowTest : public QObject, protected WindowDriver {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> outside_;  // the stub, its record and TMPDIR, apart from the save
  // Holds the variables a try reads; a test may change them after the window is open, as they are
  // looked up when F5 is pressed.
  std::unique_ptr<EnvironmentGuard> environment_;
  // Canonical, because the stub reports its folder with pwd -P and the two are compared as text.
  fs::path saveFolder_;

  fs::path Outside(const char* name) const {
    return fs::path(outside_->path().toStdString()) / name;
  }
  // The same folder that the stub's script knows as $record.
  fs::path Record(const char* name) const { return Outside("record") / name; }

  // The stub DOSBox: records its arguments, its folder and the try's files, then runs ending.
  void WriteStub(const std::string& ending) const {
    // The stub is called as "-conf <folder>/dosbox.conf", so dirname of $2 is the try's own
    // folder. Its files are copied while the stub runs, since that folder is gone afterwards. The
    // line in "starts" is appended last: a test that sees it finds the rest of the record
    // complete, and counting its lines counts the starts. The ending runs in the same shell, so it
    // can use $record and its exit code is the program's.
    const std::string record = Outside("record").string();
    WriteProgram(Outside("dosbox"), "record='" + record +
                                        "'\n"
                                        "printf '%s\\n' \"$@\" >\"$record/argv\"\n"
                                        "pwd -P >\"$record/cwd\"\n"
                                        "folder=$(dirname \"$2\")\n"
                                        "printf '%s\\n' \"$folder\" >\"$record/folder\"\n"
                                        "cp \"$folder\"/* \"$record/files/\"\n"
                                        "echo started >>\"$record/starts\"\n" +
                                        ending + "\n");
  }
  // Waits in the stub until the test lets it end.
  static std::string UntilReleased() {
    // Goes into WriteStub as the ending and needs the $record set there. It looks for the file
    // every 0.02 seconds, and the stub then ends with success.
    return "while [ ! -e \"$record/release\" ]; do sleep 0.02; done";
  }
  // Only the file's existence counts, so it is written empty.
  void Release() const { WriteFile(Record("release"), ""); }

  // Looks among the main window's children each time, so it gives null before a try and again once
  // the legend is deleted.
  ui::LegendWindow* Legend() const { return Window()->findChild<ui::LegendWindow*>(); }
  // F5 is the window's shortcut: it needs the window active, as after a keyboard window.
  void PressF5() const {
    Window()->activateWindow();
    // A failed check returns from this helper only: the key is then not sent, and the calling test
    // goes on.
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    QTest::keyClick(Window(), Qt::Key_F5);
  }
  // Waits first for the process, then for the legend, which may go a few events later. A stub
  // written with UntilReleased() must be released before this, or the wait runs out after 20
  // seconds.
  void WaitForTheEnd() const {
    QTRY_VERIFY_WITH_TIMEOUT(!Window()->Try().Running(), 20000);
    QTRY_VERIFY(!Legend());
  }

  // The full record of golden/full in the window, the key of A bound through the keyboard.
  void ShowFullSettings() {
    TypeKeensTexts();
    const GameSettings full = FullSettings();
    // The choices are dereferenced unchecked, so the full record must hold one for each of the
    // three lists.
    OverclockList()->setCurrentIndex(*full.OverclockChoice);
    CyclesList()->setCurrentIndex(*full.CyclesChoice);
    RamList()->setCurrentIndex(*full.RamChoice);
    for (Field flag : Flags()) FlagBox(flag)->setChecked(true);
    // Pads without a number are passed over, and A is kept for the keyboard window below, so both
    // ways of binding a key feed the same try.
    for (const auto& info : PadButtons()) {
      if (info.padNumber && info.button != PadButton::A) {
        Window()->SetBinding(info.button, full.Binding(info.button));
      }
    }
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Space Bar")), Qt::LeftButton);
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
  }

  // The stub was given golden/full's files as a try writes them for that save folder: what
  // Save writes, but for the mapper file's place, the mounted folder and the keyboard's binds.
  void TheTryGotFullsFiles(const fs::path& saveFolder) const {
    // Reads the record the stub left, so it must run after the stub has started and copied the
    // files. The folder passed in has to be canonical, to match the stub's pwd -P.
    QVERIFY(fs::exists(Record("folder")));
    const std::string folder = FileLines(Record("folder")).at(0);
    // TMPDIR points at "tmp", so the try's folder must lie directly in it, apart from the save
    // folder.
    QCOMPARE(fs::path(folder).parent_path(), Outside("tmp"));
    QVERIFY(fs::path(folder).filename().string().starts_with("orvandel-try-"));
    QCOMPARE(FileLines(Record("argv")),
             (std::vector<std::string>{"-conf", folder + "/dosbox.conf"}));
    QCOMPARE(FileLines(Record("cwd")), std::vector<std::string>{saveFolder.string()});
    const QString mapperLine = QString::fromStdString("5:mapperfile=" + folder + "/mapper.txt");
    QCOMPARE(ReadFile(Record("files/dosbox.conf")),
             GoldenWith("full/dosbox.conf", {mapperLine, QStringLiteral("48:mount C \"@\"")},
                        saveFolder.string()));
    QCOMPARE(ReadFile(Record("files/keen.gpe")), Fixture("output/golden/full/keen.gpe"));
    // The pad's lines as Save writes them, then the rest of the keyboard (tests/trial).
    const std::string mapper = ReadFile(Record("files/mapper.txt"));
    // Only the start must equal the golden file, as a try appends further lines. The check below
    // has a line feed on both sides of its text, so it matches a whole line and no part of a
    // longer one.
    QVERIFY(mapper.starts_with(Fixture("output/golden/full/mapper.txt")));
    QVERIFY(mapper.find("\nkey_b \"key 98\"\n") != std::string::npos);
  }

 private slots:
  // QtTest runs this before each test and each data row. The window comes first because
  // OpenMainWindow makes the scratch folder that becomes the save folder.
  void init() {
    OpenMainWindow();
    saveFolder_ = fs::canonical(Scratch().path());
    // The Game Executable typed by TypeKeensTexts must exist in the save folder, or the try is
    // refused.
    WriteFile(saveFolder_ / "KEEN4E.EXE", "MZ");
    outside_ = std::make_unique<QTemporaryDir>();
    QVERIFY(outside_->isValid());
    // The stub copies into "files" without making it, so it has to exist before any start.
    fs::create_directories(Record("files"));
    fs::create_directory(Outside("tmp"));
    // ORVANDEL_DOSBOX names a path that stays empty until the test writes a program there.
    environment_ = std::make_unique<EnvironmentGuard>(Variables{
        {"ORVANDEL_DOSBOX", Outside("dosbox").string()}, {"TMPDIR", Outside("tmp").string()}});
  }
  // Runs after a failed test too. The window goes before the variables and the outside folder, so
  // nothing of the try still uses them when they are taken away.
  void cleanup() {
    // A stub still waiting must not outlive the test.
    if (Window()->Try().Running()) {
      Release();
      WaitForTheEnd();
    }
    CloseMainWindow();
    environment_.reset();
    outside_.reset();
  }

  void f5RunsDosBoxOnTheTrysFilesInTheSaveFolder() {
    WriteStub("exit 0");
    ShowFullSettings();
    // Taken after the settings are shown and before F5, so any difference later comes from the try
    // itself.
    const auto saved = Snapshot(saveFolder_);
    BoxRecorder boxes;
    PressF5();
    WaitForTheEnd();
    QCOMPARE(boxes.Boxes().size(), 0u);
    // Without this check a try that silently did nothing would pass the count of boxes above.
    QVERIFY(fs::exists(Record("starts")));

    TheTryGotFullsFiles(saveFolder_);
    // The try's folder went with DOSBox; the save folder is as it was.
    QVERIFY(fs::is_empty(Outside("tmp")));
    QCOMPARE(Snapshot(saveFolder_), saved);
  }

  // The golden files are loaded from a folder through the arguments, so the try must write back
  // the same settings that f5RunsDosBoxOnTheTrysFilesInTheSaveFolder sets by hand. The window is a
  // second one, apart from the driver's, so WaitForTheEnd cannot be used for it.
  void tryOnTheCommandLineOpensTheFolderThenTriesIt() {
    WriteStub("exit 0");
    const fs::path game = saveFolder_ / "game";
    fs::create_directory(game);
    for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      WriteFile(game / file, Fixture(std::string("output/golden/full/") + file));
    }
    WriteFile(game / "KEEN4E.EXE", "MZ");
    // The first argument is the program's name, as in argv.
    const ui::CommandLine commandLine = ui::ParseCommandLine(
        {QStringLiteral("orvandel"), QStringLiteral("--try"), QString::fromStdString(game)});
    ui::WindowStart start;
    // An empty answer means that nothing was refused and that the start is filled in.
    QCOMPARE(ui::PrepareStart(commandLine, start), QString());
    ui::MainWindow window(Binding());
    window.Start(std::move(start));
    // Asked for before show(), because the try is to begin once the window is shown.
    if (commandLine.tryGame) window.TryWhenShown();
    BoxRecorder boxes;
    window.show();
    // The start is awaited first: Running() is false before the try begins too, so waiting for the
    // end alone could pass at once.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Record("starts")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Try().Running(), 20000);
    QCOMPARE(boxes.Boxes().size(), 0u);
    // The files, the mounted folder and the stub's working folder must follow the opened game
    // folder, not the driver's save folder above it.
    TheTryGotFullsFiles(game);
  }

  void legendShowsTheWindowsBindingsBesideItUntilDosBoxEnds() {
    // The stub has to stay alive, since the legend goes when DOSBox ends.
    WriteStub(UntilReleased());
    TypeKeensTexts();
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("Enter")), Qt::LeftButton);
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
    PressF5();
    QTRY_VERIFY(Legend() && Legend()->isVisible());
    // The guarded pointer turns null when the legend is deleted, which the last check relies on.
    QPointer<ui::LegendWindow> legend = Legend();
    QCOMPARE(legend->objectName(), QStringLiteral("TryLegend"));
    QCOMPARE(legend->windowTitle(), QStringLiteral("Pad Keys on This Computer"));
    QVERIFY(!legend->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    QStringList rows;
    // A row's accessible name must equal its text, so a screen reader is given what the eye sees.
    for (const QLabel* row : legend->findChildren<QLabel*>(QStringLiteral("LegendRow"))) {
      rows << row->text();
      QCOMPARE(
          QAccessible::queryAccessibleInterface(const_cast<QLabel*>(row))->text(QAccessible::Name),
          row->text());
    }
    // As many rows as there are pad buttons in the driver's table, bound or not.
    QCOMPARE(rows.size(), 14);
    // A row names the pad button, the key to press on this computer and the key the game receives.
    // The test binds only A, so B still gives "nothing", and the Up arrow in the third row comes
    // with the window.
    QVERIFY(rows.contains(QStringLiteral("A — press M — Enter")));
    QVERIFY(rows.contains(QStringLiteral("B — press N — nothing")));
    QVERIFY(rows.contains(QStringLiteral("U — press A — Up arrow")));
    QCOMPARE(legend->findChild<QLabel*>(QStringLiteral("LegendOthers"))->text(),
             QStringLiteral("Every other key types as usual."));

    // Beside the main window where the screen has room for both, and on the screen always.
    const QRect main = Window()->frameGeometry(), beside = legend->frameGeometry();
    const QRect area = Window()->screen()->availableGeometry();
    QVERIFY2(area.contains(beside), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(beside.x())
                                                   .arg(beside.y())
                                                   .arg(beside.width())
                                                   .arg(beside.height())));
    // Standing apart is demanded only with 16 pixels to spare: windows 600 and 200 wide must not
    // overlap from a width of 816 up. On a narrower screen only the check that the legend is on
    // the screen holds.
    if (area.width() >= main.width() + beside.width() + 16) {
      QVERIFY(!main.intersects(beside));
      QCOMPARE(beside.top(), main.top());
    }

    Release();
    WaitForTheEnd();
    QVERIFY(!legend);
  }

  void windowStaysUsableWhileDosBoxRunsAndASecondF5StartsNothing() {
    WriteStub(UntilReleased());
    TypeKeensTexts();
    PressF5();
    // The second F5 must come while the first stub surely runs, so its start is awaited first.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Record("starts")), 20000);
    // The typed letter lands after "keen.gpe", which shows that the main window still takes input
    // during a try.
    QTest::keyClicks(GameNameField(), "x");
    QCOMPARE(GameNameField()->text(), QStringLiteral("keen.gpex"));

    {
      // The recorder lives only for this block; the refusal must come as one box without ending
      // the first try.
      BoxRecorder boxes;
      PressF5();
      QTRY_COMPARE(boxes.Boxes().size(), 1u);
      QCOMPARE(boxes.Boxes()[0].text,
               QStringLiteral("A try of the game is running already: close DOSBox first."));
    }
    QCOMPARE(Window()->findChildren<ui::LegendWindow*>().size(), 1);
    QVERIFY(Window()->Try().Running());

    Release();
    WaitForTheEnd();
    // Counted after the end, when a second stub would have added its own line to "starts".
    QCOMPARE(FileLines(Record("starts")).size(), 1u);
  }

  void aFailedTryShowsOneBoxWithDosBoxsLastLines_data() {
    QTest::addColumn<QString>("ending");  // of the stub; a whole program when it starts "#!"
    QTest::addColumn<QString>("text");    // @ stands for the program's path
    QTest::addColumn<QString>("tail");    // how the box's informative text ends
    // Twelve lines on standard output and one on standard error: the tail expects the last three
    // in order, so both streams must reach the box.
    QTest::newRow("exit 1") << "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"line $i\"; done\n"
                               "echo 'Exit to error: the game' >&2; exit 1"
                            << "DOSBox ended with exit code 1. Its last lines of output:"
                            << "line 11\nline 12\nExit to error: the game";
    // The shell kills itself with $$, its own process number, so the try sees a signal and no exit
    // code.
    QTest::newRow("killed") << "echo 'about to crash'; kill -9 $$"
                            << "DOSBox was ended by signal 9 (Killed). Its last lines of output:"
                            << "about to crash";
    QTest::newRow("exit 3 in silence") << "exit 3"
                                       << "DOSBox ended with exit code 3; it printed nothing."
                                       << "";
    // The system cannot run the program: its interpreter is missing.
    QTest::newRow("start fails") << "#!/nonexistent/sh"
                                 << "DOSBox could not be started: @: No such file or directory."
                                 << "";
  }
  void aFailedTryShowsOneBoxWithDosBoxsLastLines() {
    QFETCH(QString, ending);
    QFETCH(QString, text);
    QFETCH(QString, tail);
    // WriteStub would put its own script around the ending, so a program with an interpreter of
    // its own is written whole and made executable here.
    if (ending.startsWith(QLatin1String("#!"))) {
      WriteFile(Outside("dosbox"), ending.toStdString() + "\n");
      fs::permissions(Outside("dosbox"), fs::perms::owner_all);
    } else {
      WriteStub(ending.toStdString());
    }
    text.replace(QLatin1Char('@'), QString::fromStdString(Outside("dosbox").string()));
    TypeKeensTexts();
    BoxRecorder boxes;
    PressF5();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.Boxes().empty(), 20000);
    WaitForTheEnd();
    // Gives a second box the chance to come up before the boxes are counted.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Boxes().size(), 1u);
    const ErrorBoxSeen& box = boxes.Boxes()[0];
    QCOMPARE(box.title, QStringLiteral("Orvandel"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, text);
    // An empty tail demands an empty informative text, since endsWith("") would accept anything.
    QVERIFY2(tail.isEmpty() ? box.informative.isEmpty() : box.informative.endsWith(tail),
             qPrintable(box.informative));
    // The try's folder must go after a crash and after a failed start as well.
    QVERIFY(fs::is_empty(Outside("tmp")));
  }

  // A refusal is either a kind and a value, such as "cycles:3000", or a bare word for a change of
  // the environment. An @ in the text stands for a folder known only when the test runs.
  void refusalsShowOneBoxAndWriteNothing_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("text");
    QTest::newRow("no Game Executable")
        << "exe:"
        << "Game Executable is empty: trying the game needs the DOS command that starts it.";
    // The box names keen5 alone: what follows the first space is an argument, not part of the
    // program's name.
    QTest::newRow("Game Executable not in the save folder")
        << "exe:keen5 /nosound"
        << "Game Executable names keen5, which is not in the save folder @: DOS starts it from "
           "C:\\, which is "
           "that folder, as a .COM, .EXE or .BAT file.";
    QTest::newRow("no DOSBox anywhere")
        << "no dosbox"
        << "Trying a game needs DOSBox: install the Debian package dosbox.";
    QTest::newRow("ORVANDEL_DOSBOX names nothing")
        << "missing dosbox"
        << "Trying a game needs DOSBox: ORVANDEL_DOSBOX names @/nowhere/dosbox, which is not a "
           "program on this computer.";
    QTest::newRow("CPU Cycles none of its items")
        << "cycles:3000"
        << "CPU Cycles must be one of the values in its list.";
    QTest::newRow("a Wayland session without X")
        << "wayland"
        << "DOSBox on this computer needs an X display; Xwayland provides one.";
    // Typed in capitals while the box says mapper.txt, so the names must be compared without
    // regard to case.
    QTest::newRow("Game Name that Save refuses")
        << "name:MAPPER.TXT"
        << "Game Name must not be mapper.txt: the launch script would replace that file.";
  }
  void refusalsShowOneBoxAndWriteNothing() {
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    // A working stub is in place for the rows that keep ORVANDEL_DOSBOX, so a try that is not
    // refused would leave "starts" behind and fail the test.
    WriteStub("exit 0");
    // Everything is made valid first, so that the one thing spoiled below is the only reason to
    // refuse.
    TypeKeensTexts();
    // Everything after the first colon: "exe:keen5 /nosound" gives "keen5 /nosound", while "exe:"
    // and the bare words give an empty text.
    const QString value = refusal.section(QLatin1Char(':'), 1);
    if (refusal.startsWith(QLatin1String("exe:"))) {
      GameExeField()->clear();
      QTest::keyClicks(GameExeField(), value);
    } else if (refusal.startsWith(QLatin1String("name:"))) {
      GameNameField()->clear();
      QTest::keyClicks(GameNameField(), value);
    } else if (refusal.startsWith(QLatin1String("cycles:"))) {
      QTest::keyClicks(CyclesList(), value);
    } else if (refusal == QLatin1String("wayland")) {
      for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"})
        environment_->Change(name, std::nullopt);
      environment_->Change("WAYLAND_DISPLAY", "wayland-0");
    } else if (refusal == QLatin1String("no dosbox")) {
      environment_->Change("ORVANDEL_DOSBOX", std::nullopt);
      // The search path is reduced to the empty "tmp" folder, so a DOSBox installed on this
      // computer is not found.
      environment_->Change("PATH", Outside("tmp").string());
    } else {
      environment_->Change("ORVANDEL_DOSBOX", Outside("nowhere/dosbox").string());
      // Must come before the general replacement below: here @ is the outside folder, and once it
      // is filled in the next line finds no @ to turn into the save folder.
      text.replace(QLatin1Char('@'), QString::fromStdString(outside_->path().toStdString()));
    }
    text.replace(QLatin1Char('@'), QString::fromStdString(saveFolder_.string()));
    const auto saved = Snapshot(saveFolder_);

    BoxRecorder boxes;
    PressF5();
    QTRY_VERIFY(!boxes.Boxes().empty());
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Boxes().size(), 1u);
    QCOMPARE(boxes.Boxes()[0].text, text);
    QVERIFY(!Window()->Try().Running());
    QVERIFY(!Legend());
    // The refusal must come before anything happens: no stub started, no folder left in TMPDIR and
    // the save folder unchanged.
    QVERIFY(!fs::exists(Record("starts")));
    QVERIFY(fs::is_empty(Outside("tmp")));
    QCOMPARE(Snapshot(saveFolder_), saved);
  }
};

// The application is made first because init() creates widgets; the number of failed tests becomes
// the exit code.
int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  TryWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "TryWindowTest.moc"
