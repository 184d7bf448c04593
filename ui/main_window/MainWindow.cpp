// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/MainWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>

#include "output/OutputError.h"
#include "ui/HandlerGuard.h"
#include "ui/Latin1.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/ControlIndex.h"
#include "ui/layout/LabelLinks.h"
#include "ui/layout/WindowPlacement.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/widgets/PageControl.h"

namespace orvandel::ui {

namespace {

constexpr QSize kClientSize{572, 475};
constexpr QRect kPageControlPlace{8, 8, 561, 457};

constexpr std::array kPageCaptions{"Set New Game For GP2X DosBox",
                                   "Predefined Games For GP2X DosBox", "Other Options And Info"};

constexpr const char* kInfoLines[] = {
    "Orvandel",
    "",
    "A Free Config Tool for GP2X DosBox. ",
    "Simple enaugh to make your oldies-goldies ",
    "collection playable on superb Gp2X Handheld",
    "",
    "Orvandel version 0.2a",
    "",
    "Last Compilation: 08.08.2007",
    "---------------------------------------",
    "---------------------------------------",
    "",
    "BTW. This app is a first initial release and its coded ",
    "in 1hour, so dont expect any miracles :D.",
};

template <std::size_t N>
QStringList Items(const std::array<std::string_view, N>& items) {
  QStringList list;
  for (std::string_view item : items) list << Latin1(item);
  return list;
}

std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

std::optional<int> Pick(const QComboBox* list) {
  const int index = list->currentIndex();
  return index < 0 ? std::nullopt : std::optional<int>(index);
}

// The pick of a list whose text must say what is saved: an empty text is no pick, a text that
// is an item is that item, and any other text is refused rather than saved as the default.
std::optional<int> Choice(const QComboBox* list) {
  if (list->currentIndex() >= 0) return list->currentIndex();
  const QString text = list->currentText();
  if (text.isEmpty()) return std::nullopt;
  const int item = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (item >= 0) return item;
  throw InvalidSettings(Local8Bit(list->accessibleName()) +
                        " must be one of the values in its list");
}

void FillMemo(QTextEdit* memo) {
  QStringList lines;
  for (const char* line : kInfoLines) lines << QString::fromLatin1(line);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setAcceptRichText(false);
  memo->setLineWrapMode(QTextEdit::WidgetWidth);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  QTextCursor cursor(memo->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.mergeBlockFormat(centred);
  memo->setAccessibleName(QStringLiteral("Info"));
}

void PaintMidlight(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
  widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(KeyBinding& binding, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      binding_(binding) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Orvandel - "));
  setFixedSize(kClientSize);
  BuildControls();
  const ControlIndex controls(*this);
  LinkLabels(MainWindowControls(), controls);
  controls.Require<QWidget>("SpeedButton9")->raise();
  ResolveControls(controls);
  SetTabOrder(controls);
  AddPageShortcuts();

  const std::pair<const char*, void (MainWindow::*)()> handlers[] = {
      {"SpeedButton1", &MainWindow::SpeedButton1Click},
      {"SpeedButton2", &MainWindow::SpeedButton2Click},
      {"Button1", &MainWindow::Button1Click},
      {"SpeedButton10", &MainWindow::SpeedButton10Click},
      {"SpeedButton11", &MainWindow::SpeedButton11Click},
      {"SpeedButton12", &MainWindow::SpeedButton12Click},
      {"SpeedButton13", &MainWindow::SpeedButton13Click},
      {"SpeedButton14", &MainWindow::SpeedButton14Click},
      {"SpeedButton15", &MainWindow::SpeedButton15Click},
      {"SpeedButton16", &MainWindow::SpeedButton16Click},
      {"SpeedButton17", &MainWindow::SpeedButton17Click},
      {"SpeedButton18", &MainWindow::SpeedButton18Click},
      {"SpeedButton19", &MainWindow::SpeedButton19Click},
  };
  for (const auto& [name, handler] : handlers) {
    Connect(controls.Require<QAbstractButton>(name), handler);
  }
  FormCreate();
}

void MainWindow::BuildControls() {
  auto* pages = new PageControl(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  pages->setGeometry(kPageControlPlace);
  std::array<QWidget*, 4> parents{this};
  for (std::size_t i = 0; i < kPageCaptions.size(); ++i) {
    parents[i + 1] = pages->AddPage(QStringLiteral("TabSheet%1").arg(i + 1),
                                    QString::fromLatin1(kPageCaptions[i]));
  }

  // Pages 2 and 3 are built when first shown: the first screen needs only page 1.
  BuildRows(1, parents[1]);
  BuildRows(0, this);
  pages->SetPageFiller([this, parents](int index) {
    const auto page = static_cast<std::size_t>(index) + 1;
    BuildRows(static_cast<int>(page), parents[page]);
    LinkLabels(MainWindowControls(), ControlIndex(*this));
  });
  // Created last on page 1, so they lie above the pad picture.
  for (const PadControl& pad : PadControls()) {
    auto* field = new QLineEdit(parents[1]);
    field->setObjectName(QLatin1String(pad.fieldName));
    field->setGeometry(pad.fieldPlace);
    field->setReadOnly(true);
    PaintMidlight(field);
    const PadButtonInfo& info = InfoOf(pad.button);
    field->setAccessibleName(Latin1(info.caption) + QStringLiteral(" key"));
    CreateControl(
        {ControlKind::SpeedButton, pad.buttonName, 1, pad.buttonPlace, info.caption.data()},
        parents[1]);
  }
}

void MainWindow::BuildRows(int page, QWidget* parent) {
  for (const ControlRow& row : MainWindowControls()) {
    if (row.page != page) continue;
    QWidget* control = CreateControl(row, parent);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      const std::string_view name = row.name;
      list->addItems(name == "ComboBox1"   ? Items(CyclesItems())
                     : name == "ComboBox2" ? Items(OverclockItems())
                                           : Items(RamItems()));
      list->setCurrentIndex(-1);
    } else if (auto* memo = qobject_cast<QTextEdit*>(control)) {
      FillMemo(memo);
      PaintMidlight(memo->viewport());
      PaintMidlight(memo);
    }
  }
}

void MainWindow::ResolveControls(const ControlIndex& controls) {
  PageControl1 = controls.Require<PageControl>("PageControl1");
  Edit1 = controls.Require<QLineEdit>("Edit1");
  Edit2 = controls.Require<QLineEdit>("Edit2");
  Edit17 = controls.Require<QLineEdit>("Edit17");
  Edit18 = controls.Require<QLineEdit>("Edit18");
  ComboBox1 = controls.Require<QComboBox>("ComboBox1");
  ComboBox2 = controls.Require<QComboBox>("ComboBox2");
  ComboBox3 = controls.Require<QComboBox>("ComboBox3");
  static constexpr const char* kCheckBoxes[] = {"CheckBox1", "CheckBox2", "CheckBox3",
                                                "CheckBox4", "CheckBox5", "CheckBox6"};
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
    CheckBoxes[i] = controls.Require<QCheckBox>(kCheckBoxes[i]);
  }
  Label8 = controls.Require<QLabel>("Label8");
  Label9 = controls.Require<QLabel>("Label9");
  for (const PadControl& pad : PadControls()) {
    const auto i = static_cast<std::size_t>(pad.button);
    bindingFields_[i] = controls.Require<QLineEdit>(pad.fieldName);
    padButtons_[i] = controls.Require<QAbstractButton>(pad.buttonName);
    SetBinding(pad.button, KeyName(InfoOf(pad.button).initialBinding));
    // Enter or Space on a bindable button's field does what the button does.
    if (InfoOf(pad.button).padNumber) bindingFields_[i]->installEventFilter(this);
  }
}

void MainWindow::SetTabOrder(const ControlIndex& controls) {
  static constexpr const char* kOrder[] = {
      "Edit1",     "Edit2",     "ComboBox1", "ComboBox2", "CheckBox1", "CheckBox2", "CheckBox3",
      "CheckBox4", "CheckBox5", "CheckBox6", "Edit3",     "Edit4",     "Edit5",     "Edit6",
      "Edit7",     "Edit8",     "Edit9",     "Edit10",    "Edit11",    "Edit12",    "Edit13",
      "Edit14",    "Edit15",    "Edit16",    "Button1",   "Edit17",    "Edit18",    "ComboBox3"};
  QWidget* previous = nullptr;
  for (const char* name : kOrder) {
    QWidget* control = controls.Require<QWidget>(name);
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
}

void MainWindow::AddPageShortcuts() {
  // As a tab control does everywhere; the tab bar itself never takes the focus.
  const std::pair<QKeyCombination, int> keys[] = {
      {Qt::CTRL | Qt::Key_Tab, 1},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
      {Qt::CTRL | Qt::Key_PageDown, 1},
      {Qt::CTRL | Qt::Key_PageUp, -1},
  };
  for (const auto& [key, step] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this, step = step] {
      const int count = PageControl1->PageCount();
      PageControl1->ShowPage((PageControl1->CurrentPage() + step + count) % count);
    });
  }
}

void MainWindow::Connect(QAbstractButton* button, void (MainWindow::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                 key->key() != Qt::Key_Space)) {
    return QWidget::eventFilter(watched, event);
  }
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    if (bindingFields_[i] == watched) {
      padButtons_[i]->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

GameSettings MainWindow::GatherSettings() const {
  GameSettings settings;
  settings.GameName = Local8Bit(Edit1->text());
  settings.DosBoxDir = Local8Bit(Edit17->text());
  settings.GameDir = Local8Bit(Edit2->text());
  settings.GameExe = Local8Bit(Edit18->text());
  settings.OverclockChoice = Pick(ComboBox2);
  settings.CyclesChoice = Choice(ComboBox1);
  settings.RamChoice = Choice(ComboBox3);
  bool* flags[] = {&settings.SoundBlaster, &settings.Gus, &settings.PcSpeaker,
                   &settings.Xms,          &settings.Ems, &settings.Umb};
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) *flags[i] = CheckBoxes[i]->isChecked();
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    settings.Bindings[i] = Local8Bit(bindingFields_[i]->text());
  }
  return settings;
}

void MainWindow::SetBinding(PadButton button, const KeyName& key) {
  QLineEdit* field = bindingFields_[static_cast<std::size_t>(button)];
  field->setText(QString::fromLocal8Bit(key));
  field->setCursorPosition(0);  // a long name shows its start, not its end
}

void MainWindow::FormCreate() { PlaceOnScreen(*this, 290, 247); }

void MainWindow::SpeedButton1Click() { Edit1->setText(Edit1->text() + QStringLiteral(".gpe")); }

void MainWindow::SpeedButton2Click() {
  Label8->setText(QString::fromLatin1(kCardRoot) + Edit17->text() + QLatin1Char('/') +
                  Edit2->text());
  Label9->setText(Edit18->text());
  Label8->adjustSize();
  Label9->adjustSize();
}

void MainWindow::Button1Click() { save_.SaveGameConfig(GatherSettings()); }

void MainWindow::SpeedButton16Click() { BindPad(PadButton::L1); }
void MainWindow::SpeedButton17Click() { BindPad(PadButton::R1); }
void MainWindow::SpeedButton10Click() { BindPad(PadButton::A); }
void MainWindow::SpeedButton11Click() { BindPad(PadButton::Y); }
void MainWindow::SpeedButton13Click() { BindPad(PadButton::B); }
void MainWindow::SpeedButton12Click() { BindPad(PadButton::X); }
void MainWindow::SpeedButton15Click() { BindPad(PadButton::Select); }
void MainWindow::SpeedButton14Click() { BindPad(PadButton::Start); }
void MainWindow::SpeedButton19Click() { BindPad(PadButton::Plus); }
void MainWindow::SpeedButton18Click() { BindPad(PadButton::Minus); }

void MainWindow::BindPad(PadButton button) {
  binding_.BeginBinding(InfoOf(button).padNumber.value());
  KeyboardWindow keyboard(binding_, *this, this);
  keyboard.exec();
}

}  // namespace orvandel::ui
