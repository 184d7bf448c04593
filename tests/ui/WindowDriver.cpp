// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QWindow>
#include <QtTest>
#include <sstream>
#include <vector>

#include "support/EnumNames.h"
#include "support/FileBytes.h"
#include "ui/CommandLine.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/main_window/MainWindow.h"
#include "ui/widgets/PageControl.h"
#include "ui/widgets/SpeedButton.h"

namespace orvandel::test {

namespace {

// The main window's controls by the setting they hold.
constexpr std::pair<Field, const char*> kSettingControls[] = {
    {Field::GameName, "Edit1"},      {Field::DosBoxDir, "Edit17"},
    {Field::GameDir, "Edit2"},       {Field::GameExe, "Edit18"},
    {Field::Overclock, "ComboBox2"}, {Field::Cycles, "ComboBox1"},
    {Field::Ram, "ComboBox3"},       {Field::SoundBlaster, "CheckBox1"},
    {Field::Gus, "CheckBox2"},       {Field::PcSpeaker, "CheckBox3"},
    {Field::Xms, "CheckBox4"},       {Field::Ems, "CheckBox5"},
    {Field::Umb, "CheckBox6"},
};

// Looks the field up in the table, so Field::Ram gives "ComboBox3". qFatal ends the program, so a
// field without a control never yields a null name.
const char* NameOf(Field field) {
  for (const auto& [held, name] : kSettingControls) {
    if (held == field) return name;
  }
  qFatal("no control holds %s", EnumName(field).c_str());
}

// Ties a pad button to the object names of two controls in the main window: the button that opens
// its keyboard and the text field that shows its binding.
struct PadNames {
  PadButton pad;
  const char* button;
  const char* field;
};

// The numbers of the two controls follow no common step (L1 has 16 and 3, Up has 3 and 4), so they
// must be looked up, not computed.
constexpr PadNames kPads[] = {
    {PadButton::L1, "SpeedButton16", "Edit3"},     {PadButton::Up, "SpeedButton3", "Edit4"},
    {PadButton::Left, "SpeedButton4", "Edit5"},    {PadButton::Down, "SpeedButton5", "Edit6"},
    {PadButton::Minus, "SpeedButton18", "Edit7"},  {PadButton::Right, "SpeedButton6", "Edit8"},
    {PadButton::X, "SpeedButton12", "Edit9"},      {PadButton::A, "SpeedButton10", "Edit10"},
    {PadButton::Start, "SpeedButton14", "Edit11"}, {PadButton::Plus, "SpeedButton19", "Edit12"},
    {PadButton::R1, "SpeedButton17", "Edit13"},    {PadButton::Y, "SpeedButton11", "Edit14"},
    {PadButton::B, "SpeedButton13", "Edit15"},     {PadButton::Select, "SpeedButton15", "Edit16"},
};

// The reference points into the constant table and stays valid for the whole run.
const PadNames& NamesOf(PadButton pad) {
  for (const PadNames& names : kPads) {
    if (names.pad == pad) return names;
  }
  qFatal("no %s", EnumName(pad).c_str());
}

// Whether a desktop's title bar as wide as the box, laid out by the style, shows the whole
// title: bold in the system's title font, on a bar twice as tall as a line of it.
bool TitleWhole(const QMessageBox* box) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  QStyleOptionTitleBar bar;
  // initFrom also fills in the box's own font metrics and rectangle, so both are set again after
  // it.
  bar.initFrom(box);
  bar.fontMetrics = metrics;
  bar.text = box->windowTitle();
  // The menu and the buttons named here take width from the title, which makes the style leave the
  // label the room it would have on a real bar.
  bar.titleBarFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  bar.subControls = QStyle::SC_All;
  bar.rect = QRect(0, 0, box->frameGeometry().width(), 2 * metrics.height());
  const QRect label =
      box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box);
  // A title 120 pixels wide is whole in a label of 120 and cut in one of 119.
  return label.width() >= metrics.horizontalAdvance(bar.text);
}

}  // namespace

// Acts once, on the first modal window that appears, even inside that window's own event loop. It
// must be made before the click that opens the window, as that click may not return until the
// window closes.
ModalWatch::ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before acting: act may run the event loop itself, as Bind's wait does, and the
      // timer would then call it again for the same window.
      timer_.stop();
      seen_ = true;
      act_(modal);
    }
  });
  timer_.start(0);
}

// The click returns only after a modal box has closed, so the watch reads the box and presses OK
// meanwhile. The answer is empty if no message box came up during the click.
std::optional<ErrorBoxSeen> PressAndCatchBox(QAbstractButton* button) {
  std::optional<ErrorBoxSeen> seen;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    seen = ErrorBoxSeen{box->windowTitle(),     box->text(),    box->icon(), box->standardButtons(),
                        box->informativeText(), TitleWhole(box)};
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// Each character travels as the event's text with an unknown key code, so it needs no key of its
// own.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The point lies up and left of the middle of the usable area. With an area of 1280 by 1024 at (0,
// 0), Placed(100, 50) is (540, 462); the area's corner is added for screens where a panel moves
// it.
QPoint Placed(int lessLeft, int lessTop) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return area.topLeft() + QPoint(area.width() / 2 - lessLeft, area.height() / 2 - lessTop);
}

std::string GoldenWith(const char* golden, const QStringList& replaced, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(Fixture(std::string("output/golden/") + golden));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const QString& row : replaced) {
    // Only the first colon divides the row, so the new text may hold colons.
    const qsizetype colon = row.indexOf(QLatin1Char(':'));
    std::string line = row.mid(colon + 1).toStdString();
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, text);
    // at() throws for a line the file lacks. A number that cannot be read counts as 0, wraps round
    // on the subtraction and throws too.
    lines.at(row.left(colon).toULongLong() - 1) = line;
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + '\n';
  return joined;
}

// "a\nb\n" splits into "a", "b" and an empty piece, which is dropped. The file must end with LF,
// or its last real line would go instead.
QStringList Lines(const char* file) {
  QStringList lines = QString::fromUtf8(ReadFile(file)).split(QLatin1Char('\n'));
  lines.removeLast();  // after the last LF
  return lines;
}

// Defined here, where MainWindow's header is included, because a unique_ptr needs the whole type
// to delete it.
WindowDriver::WindowDriver() = default;
WindowDriver::~WindowDriver() = default;

// The window is built on the binding, so the binding is made first. Without a screen the window
// still exists, only unshown.
void WindowDriver::OpenMainWindow() {
  scratch_ = std::make_unique<ScratchDir>();
  binding_ = std::make_unique<KeyBinding>();
  window_ = std::make_unique<ui::MainWindow>(*binding_);
  if (!QGuiApplication::primaryScreen()) return;  // the run without a screen shows nothing
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Only the window is replaced: the scratch folder and the key binding live on, as the new window
// is given the same binding.
void WindowDriver::RestartMainWindow(const QStringList& arguments) {
  window_.reset();
  ui::WindowStart start;
  const QString refused = ui::PrepareStart(ui::ParseCommandLine(arguments), start);
  // A refused start returns here with no window, so the controls must not be asked for afterwards.
  QVERIFY2(refused.isEmpty(), qPrintable(refused));
  window_ = std::make_unique<ui::MainWindow>(*binding_);
  window_->Start(std::move(start));
  if (!QGuiApplication::primaryScreen()) return;
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// The reverse of the order in OpenMainWindow, so the window never outlives the binding it was
// given.
void WindowDriver::CloseMainWindow() {
  window_.reset();
  binding_.reset();
  scratch_.reset();
}

QString WindowDriver::ShownTitle() const {
  // The title the window system is given, not the widget's with Qt's "[*]" placeholder.
  window_->winId();
  // There is a window handle only once winId() has made the native window, so this works for a
  // window not yet shown.
  return window_->windowHandle()->title();
}

QWidget* WindowDriver::Control(const char* name) const { return Find(window_.get(), name); }

// The field must be one that a text field holds; List and FlagBox likewise need a field of their
// own kind.
QLineEdit* WindowDriver::TextField(Field field) const {
  return Find<QLineEdit>(window_.get(), NameOf(field));
}
QComboBox* WindowDriver::List(Field field) const {
  return Find<QComboBox>(window_.get(), NameOf(field));
}
QCheckBox* WindowDriver::FlagBox(Field field) const {
  return Find<QCheckBox>(window_.get(), NameOf(field));
}
// The same six settings that have a check box in kSettingControls; a new flag has to be added in
// both places.
std::vector<Field> WindowDriver::Flags() {
  return {Field::SoundBlaster, Field::Gus, Field::PcSpeaker, Field::Xms, Field::Ems, Field::Umb};
}
QAbstractButton* WindowDriver::GpeSuffixButton() const {
  return Find<QAbstractButton>(window_.get(), "SpeedButton1");
}
QAbstractButton* WindowDriver::PreviewPathsButton() const {
  return Find<QAbstractButton>(window_.get(), "SpeedButton2");
}
QAbstractButton* WindowDriver::SaveButton() const {
  return Find<QAbstractButton>(window_.get(), "Button1");
}
QAbstractButton* WindowDriver::HelpButton() const {
  return Find<QAbstractButton>(window_.get(), "SpeedButton9");
}
QAbstractButton* WindowDriver::LoadPerformanceButton() const {
  return Find<QAbstractButton>(window_.get(), "SpeedButton7");
}
QAbstractButton* WindowDriver::LoadCompatibilityButton() const {
  return Find<QAbstractButton>(window_.get(), "SpeedButton8");
}
QLabel* WindowDriver::PathsPreview() const { return Find<QLabel>(window_.get(), "Label8"); }
QLabel* WindowDriver::ExecutablePreview() const { return Find<QLabel>(window_.get(), "Label9"); }
ui::PageControl* WindowDriver::Pages() const {
  return Find<ui::PageControl>(window_.get(), "PageControl1");
}
QAbstractButton* WindowDriver::PadButtonOf(PadButton pad) const {
  return Find<QAbstractButton>(window_.get(), NamesOf(pad).button);
}
QLineEdit* WindowDriver::BindingField(PadButton pad) const {
  return Find<QLineEdit>(window_.get(), NamesOf(pad).field);
}

// The main window's Save button is called "Button1" too, so the search starts from the keyboard
// window.
QAbstractButton* WindowDriver::UseKeyButton(const QWidget* keyboard) {
  return Find<QAbstractButton>(keyboard, "Button1");
}
QLineEdit* WindowDriver::PadNumberField(const QWidget* keyboard) {
  return Find<QLineEdit>(keyboard, "Edit1");
}
QAbstractButton* WindowDriver::KeyWithCaption(const ui::KeyboardWindow* keyboard,
                                              const QString& caption) {
  // The caption must match exactly, and the first such key is taken.
  for (auto* key : keyboard->findChildren<ui::SpeedButton*>()) {
    if (key->text() == caption) return key;
  }
  qFatal("no key %s", qPrintable(caption));
}

// An error box makes this fail, but it has been closed by then, so the test is not left hanging.
void WindowDriver::Save() { QVERIFY(!PressAndCatchBox(SaveButton())); }

// The keys add to what the fields hold, so this expects them empty. The suffix button turns "keen"
// into "keen.gpe".
void WindowDriver::TypeKeensTexts() {
  QTest::keyClicks(GameNameField(), "keen");
  QTest::mouseClick(GpeSuffixButton(), Qt::LeftButton);
  QTest::keyClicks(DosBoxDirField(), "dosbox");
  QTest::keyClicks(GameDirField(), "games/keen");
  QTest::keyClicks(GameExeField(), "KEEN4E.EXE");
}

void WindowDriver::ShowEveryPage() {
  ui::PageControl* pages = Pages();
  // Goes from the last page to the first, so page 0 is in front at the end: three pages are shown
  // as 2, 1, 0.
  for (int page = pages->PageCount() - 1; page >= 0; --page) pages->ShowPage(page);
}

// The click blocks while the keyboard window is open, so act runs from the watch inside that
// window's event loop.
void WindowDriver::Bind(PadButton pad, const std::function<void(ui::KeyboardWindow*)>& act) {
  ModalWatch watch([&](QWidget* modal) {
    auto* keyboard = qobject_cast<ui::KeyboardWindow*>(modal);
    QVERIFY(keyboard);
    // Waits until the keyboard window is active, as act may send it keys.
    QTRY_COMPARE(QApplication::activeWindow(), keyboard);
    act(keyboard);
    if (keyboard->isVisible()) keyboard->reject();  // a failed check must not hang the test
  });
  QTest::mouseClick(PadButtonOf(pad), Qt::LeftButton);
  // Fails if no modal window came up, since act would then have been skipped unnoticed.
  QVERIFY(watch.Seen());
}

}  // namespace orvandel::test
