// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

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
#include "ui/Application.h"
#include "ui/ControlTable.h"
#include "ui/Controls.h"
#include "ui/PageControl.h"
#include "ui/Unit2.h"

namespace orvandel::ui {

namespace {

// Builds the main window from the layout tables and turns what the user enters into a saved game
// configuration. The constructor creates the controls, indexes them by name, stores pointers to
// those it needs and only then connects the buttons, so a handler finds its pointers set. The
// widgets themselves hold the settings: GatherSettings reads them afresh at each save, bindings
// included. Pad buttons start a binding in the shared KeyBinding and open the keyboard window.
// Handlers run under RunHandler, so a refused value ends in an error box.
constexpr QSize kClientSize{572, 475};
constexpr QRect kPageControlPlace{8, 8, 561, 457};

// The position here plus one is the page number used in the control rows and in the TabSheet
// names.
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

// Keeps the table's order, so a list's current index is also the index into the core's table.
template <std::size_t N>
QStringList Items(const std::array<std::string_view, N>& items) {
  QStringList list;
  for (std::string_view item : items) list << Latin1(item);
  return list;
}

// Characters that the locale's encoding lacks do not survive this.
std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Qt gives -1 while no item is current. Text typed into the list is not looked at, unlike in
// Choice.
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
  // The accessible name is the list's label text, set by LinkLabels, so the message names the
  // field as the user sees it.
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
  // The text has to be in place first: the alignment is merged into the blocks that the selection
  // covers at this moment.
  QTextCursor cursor(memo->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.mergeBlockFormat(centred);
  memo->setAccessibleName(QStringLiteral("Info"));
}

// Works on a copy of the palette and sets it back, so only this widget's Base changes and the rest
// of its colours stay.
void PaintMidlight(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
  widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(KeyBinding& binding, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      binding_(binding) {
  // Named before any lookup, because MissingControl prints this name when it stops the program.
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Orvandel - "));
  setFixedSize(kClientSize);
  BuildControls();
  // Taken after BuildControls, since the index sees only what exists now: the window's own
  // controls and page 1.
  const ControlIndex controls(*this);
  LinkLabels(MainWindowControls(), controls);
  controls.Require<QWidget>("SpeedButton9")->raise();
  ResolveControls(controls);
  SetTabOrder(controls);
  AddPageShortcuts();

  const std::pair<const char*, void (TForm1::*)()> handlers[] = {
      {"SpeedButton1", &TForm1::SpeedButton1Click},
      {"SpeedButton2", &TForm1::SpeedButton2Click},
      {"Button1", &TForm1::Button1Click},
      {"SpeedButton10", &TForm1::SpeedButton10Click},
      {"SpeedButton11", &TForm1::SpeedButton11Click},
      {"SpeedButton12", &TForm1::SpeedButton12Click},
      {"SpeedButton13", &TForm1::SpeedButton13Click},
      {"SpeedButton14", &TForm1::SpeedButton14Click},
      {"SpeedButton15", &TForm1::SpeedButton15Click},
      {"SpeedButton16", &TForm1::SpeedButton16Click},
      {"SpeedButton17", &TForm1::SpeedButton17Click},
      {"SpeedButton18", &TForm1::SpeedButton18Click},
      {"SpeedButton19", &TForm1::SpeedButton19Click},
  };
  for (const auto& [name, handler] : handlers) {
    // Require stops the program for a missing name, so each button in the table must be on the
    // window itself or on page 1.
    Connect(controls.Require<QAbstractButton>(name), handler);
  }
  FormCreate();
}

void TForm1::BuildControls() {
  auto* pages = new PageControl(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  pages->setGeometry(kPageControlPlace);
  // Indexed by ControlRow::page: 0 is the window, and the loop fills 1 to 3 with the tab pages.
  std::array<QWidget*, 4> parents{this};
  for (std::size_t i = 0; i < kPageCaptions.size(); ++i) {
    parents[i + 1] = pages->AddPage(QStringLiteral("TabSheet%1").arg(i + 1),
                                    QString::fromLatin1(kPageCaptions[i]));
  }

  // Pages 2 and 3 are built when first shown: the first screen needs only page 1.
  BuildRows(1, parents[1]);
  // Created after the page control, so these controls lie above it.
  BuildRows(0, this);
  // The filler outlives this function, so it takes its own copy of parents. Its index counts from
  // 0: index 1 builds the rows of page 2.
  pages->SetPageFiller([this, parents](int index) {
    const auto page = static_cast<std::size_t>(index) + 1;
    BuildRows(static_cast<int>(page), parents[page]);
    // The constructor's index does not know the new controls, so a fresh one is made. Linking the
    // earlier rows again does no harm.
    LinkLabels(MainWindowControls(), ControlIndex(*this));
  });
  // Created last on page 1, so they lie above the pad picture.
  for (const PadControl& pad : PadControls()) {
    auto* field = new QLineEdit(parents[1]);
    field->setObjectName(QLatin1String(pad.fieldName));
    field->setGeometry(pad.fieldPlace);
    // The field is the only store of the binding in this window: SetBinding writes it and
    // GatherSettings reads it back.
    field->setReadOnly(true);
    PaintMidlight(field);
    const PadButtonInfo& info = InfoOf(pad.button);
    field->setAccessibleName(Latin1(info.caption) + QStringLiteral(" key"));
    // The row takes the caption as a C string, so the text behind that view must end in a NUL.
    CreateControl(
        {ControlKind::SpeedButton, pad.buttonName, 1, pad.buttonPlace, info.caption.data()},
        parents[1]);
  }
}

void TForm1::BuildRows(int page, QWidget* parent) {
  for (const ControlRow& row : MainWindowControls()) {
    if (row.page != page) continue;
    QWidget* control = CreateControl(row, parent);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      const std::string_view name = row.name;
      // Any list not named here gets the RAM items, so a new list needs a branch of its own.
      list->addItems(name == "ComboBox1"   ? Items(CyclesItems())
                     : name == "ComboBox2" ? Items(OverclockItems())
                                           : Items(RamItems()));
      // Adding items to an empty list makes the first one current. Clearing that lets an untouched
      // list count as no choice.
      list->setCurrentIndex(-1);
    } else if (auto* memo = qobject_cast<QTextEdit*>(control)) {
      FillMemo(memo);
      PaintMidlight(memo->viewport());
      PaintMidlight(memo);
    }
  }
}

// The pointers own nothing; the widgets belong to their Qt parents. Everything required here must
// be on the window or on page 1, as the other pages are not built yet.
void TForm1::ResolveControls(const ControlIndex& controls) {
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
  // The order matters: GatherSettings pairs the boxes with its flags by the same index.
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
    CheckBoxes[i] = controls.Require<QCheckBox>(kCheckBoxes[i]);
  }
  Label8 = controls.Require<QLabel>("Label8");
  Label9 = controls.Require<QLabel>("Label9");
  for (const PadControl& pad : PadControls()) {
    // The enum value is the array index, so PadControls must list each pad button once;
    // GatherSettings reads all the entries.
    const auto i = static_cast<std::size_t>(pad.button);
    bindingFields_[i] = controls.Require<QLineEdit>(pad.fieldName);
    padButtons_[i] = controls.Require<QAbstractButton>(pad.buttonName);
    // SetBinding writes through bindingFields_, so the field must be stored first.
    SetBinding(pad.button, KeyName(InfoOf(pad.button).initialBinding));
    // Enter or Space on a bindable button's field does what the button does.
    if (InfoOf(pad.button).padNumber) bindingFields_[i]->installEventFilter(this);
  }
}

void TForm1::SetTabOrder(const ControlIndex& controls) {
  static constexpr const char* kOrder[] = {
      "Edit1",     "Edit2",     "ComboBox1", "ComboBox2", "CheckBox1", "CheckBox2", "CheckBox3",
      "CheckBox4", "CheckBox5", "CheckBox6", "Edit3",     "Edit4",     "Edit5",     "Edit6",
      "Edit7",     "Edit8",     "Edit9",     "Edit10",    "Edit11",    "Edit12",    "Edit13",
      "Edit14",    "Edit15",    "Edit16",    "Button1",   "Edit17",    "Edit18",    "ComboBox3"};
  // Qt links two widgets per call, so the chain is built front to back: Edit1 to Edit2, then Edit2
  // to ComboBox1, and so on.
  QWidget* previous = nullptr;
  for (const char* name : kOrder) {
    QWidget* control = controls.Require<QWidget>(name);
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
}

void TForm1::AddPageShortcuts() {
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
      // Adding count keeps the left side of % from going negative. With three pages, stepping back
      // from page 0 gives (0 - 1 + 3) % 3 = 2, and forward from page 2 gives (2 + 1 + 3) % 3 = 0.
      PageControl1->ShowPage((PageControl1->CurrentPage() + step + count) % count);
    });
  }
}

void TForm1::Connect(QAbstractButton* button, void (TForm1::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

// Sees only the fields of buttons that have a pad number. Returning true swallows the key;
// everything else goes on to the base class and the field.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Enter on the number pad carries the keypad modifier, which is masked out so that it counts as
  // plain. With Shift, Ctrl or Alt the key is left alone.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                 key->key() != Qt::Key_Space)) {
    return QWidget::eventFilter(watched, event);
  }
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    if (bindingFields_[i] == watched) {
      // Goes through the clicked signal, so the handler runs under RunHandler just as for the
      // mouse.
      padButtons_[i]->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Throws InvalidSettings when the cycles or RAM list holds text that is not one of its items. It
// changes no widget, so the user can correct the entry and save again.
GameSettings TForm1::GatherSettings() const {
  GameSettings settings;
  settings.GameName = Local8Bit(Edit1->text());
  settings.DosBoxDir = Local8Bit(Edit17->text());
  settings.GameDir = Local8Bit(Edit2->text());
  settings.GameExe = Local8Bit(Edit18->text());
  settings.OverclockChoice = Pick(ComboBox2);
  settings.CyclesChoice = Choice(ComboBox1);
  settings.RamChoice = Choice(ComboBox3);
  // In the order of CheckBoxes: index 0 is CheckBox1 and SoundBlaster, index 3 is CheckBox4 and
  // Xms.
  bool* flags[] = {&settings.SoundBlaster, &settings.Gus, &settings.PcSpeaker,
                   &settings.Xms,          &settings.Ems, &settings.Umb};
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) *flags[i] = CheckBoxes[i]->isChecked();
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    settings.Bindings[i] = Local8Bit(bindingFields_[i]->text());
  }
  return settings;
}

void TForm1::SetBinding(PadButton button, const KeyName& key) {
  QLineEdit* field = bindingFields_[static_cast<std::size_t>(button)];
  field->setText(QString::fromLocal8Bit(key));
  field->setCursorPosition(0);  // a long name shows its start, not its end
}

// The offsets are fixed numbers, not taken from kClientSize, whose halves are 286 and 237; a
// change of the window's size does not carry over to them.
void TForm1::FormCreate() { PlaceOnScreen(*this, 290, 247); }

void TForm1::SpeedButton1Click() { Edit1->setText(Edit1->text() + QStringLiteral(".gpe")); }

void TForm1::SpeedButton2Click() {
  // For "dosbox" in Edit17 and "keen" in Edit2 the label shows the card root followed by
  // dosbox/keen.
  Label8->setText(QString::fromLatin1(kCardRoot) + Edit17->text() + QLatin1Char('/') +
                  Edit2->text());
  Label9->setText(Edit18->text());
  // No layout manages these labels, so without this a longer text would be cut off at the old
  // width.
  Label8->adjustSize();
  Label9->adjustSize();
}

// The settings are gathered before the save is entered, so a refused list text throws before
// anything is written.
void TForm1::Button1Click() { save_.SaveGameConfig(GatherSettings()); }

// The button numbers do not follow the pad's order: SpeedButton11 is Y and SpeedButton12 is X.
// Check the pairs here before changing the layout table.
void TForm1::SpeedButton16Click() { BindPad(PadButton::L1); }
void TForm1::SpeedButton17Click() { BindPad(PadButton::R1); }
void TForm1::SpeedButton10Click() { BindPad(PadButton::A); }
void TForm1::SpeedButton11Click() { BindPad(PadButton::Y); }
void TForm1::SpeedButton13Click() { BindPad(PadButton::B); }
void TForm1::SpeedButton12Click() { BindPad(PadButton::X); }
void TForm1::SpeedButton15Click() { BindPad(PadButton::Select); }
void TForm1::SpeedButton14Click() { BindPad(PadButton::Start); }
void TForm1::SpeedButton19Click() { BindPad(PadButton::Plus); }
void TForm1::SpeedButton18Click() { BindPad(PadButton::Minus); }

// The button must have a pad number; value() throws for one without, and RunHandler would show
// that as an error.
void TForm1::BindPad(PadButton button) {
  binding_.BeginBinding(InfoOf(button).padNumber.value());
  // Created anew for each binding, after BeginBinding has set up the shared state it is given.
  // exec() returns once the window is closed, so it can live on the stack.
  TForm2 keyboard(binding_, *this, this);
  keyboard.exec();
}

}  // namespace orvandel::ui
