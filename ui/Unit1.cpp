#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "ui/Application.h"
#include "ui/ControlTable.h"
#include "ui/Controls.h"
#include "ui/PageControl.h"
#include "ui/Unit2.h"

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

TForm1::TForm1(KeyBinding& binding, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      binding_(binding) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Orvandel - "));
  setFixedSize(kClientSize);
  BuildControls();
  SetTabOrder();

  Connect("SpeedButton1", &TForm1::SpeedButton1Click);
  Connect("SpeedButton2", &TForm1::SpeedButton2Click);
  Connect("Button1", &TForm1::Button1Click);
  Connect("SpeedButton10", &TForm1::SpeedButton10Click);
  Connect("SpeedButton11", &TForm1::SpeedButton11Click);
  Connect("SpeedButton12", &TForm1::SpeedButton12Click);
  Connect("SpeedButton13", &TForm1::SpeedButton13Click);
  Connect("SpeedButton14", &TForm1::SpeedButton14Click);
  Connect("SpeedButton15", &TForm1::SpeedButton15Click);
  Connect("SpeedButton16", &TForm1::SpeedButton16Click);
  Connect("SpeedButton17", &TForm1::SpeedButton17Click);
  Connect("SpeedButton18", &TForm1::SpeedButton18Click);
  Connect("SpeedButton19", &TForm1::SpeedButton19Click);
  FormCreate();
}

void TForm1::BuildControls() {
  auto* pages = new PageControl(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  pages->setGeometry(kPageControlPlace);
  std::array<QWidget*, 4> parents{this};
  for (std::size_t i = 0; i < kPageCaptions.size(); ++i) {
    parents[i + 1] = pages->AddPage(QStringLiteral("TabSheet%1").arg(i + 1),
                                    QString::fromLatin1(kPageCaptions[i]));
  }

  for (const ControlRow& row : MainWindowControls()) {
    QWidget* control = CreateControl(row, parents[static_cast<std::size_t>(row.page)]);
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
  // Created last on page 1, so they lie above the pad picture.
  for (const PadControl& pad : PadControls()) {
    auto* field = new QLineEdit(parents[1]);
    field->setObjectName(QLatin1String(pad.fieldName));
    field->setGeometry(pad.fieldPlace);
    field->setReadOnly(true);
    PaintMidlight(field);
    const PadButtonInfo& info = InfoOf(pad.button);
    field->setAccessibleName(Latin1(info.caption) + QStringLiteral(" key"));
    field->setText(Latin1(info.initialBinding));
    bindingFields_[static_cast<std::size_t>(pad.button)] = field;
    CreateControl(
        {ControlKind::SpeedButton, pad.buttonName, 1, pad.buttonPlace, info.caption.data()},
        parents[1]);
  }
  LinkLabels(MainWindowControls(), this);
  Control<QWidget>("SpeedButton9")->raise();
}

void TForm1::SetTabOrder() {
  static constexpr const char* kOrder[] = {
      "Edit1",     "Edit2",     "ComboBox1", "ComboBox2", "CheckBox1", "CheckBox2", "CheckBox3",
      "CheckBox4", "CheckBox5", "CheckBox6", "Edit3",     "Edit4",     "Edit5",     "Edit6",
      "Edit7",     "Edit8",     "Edit9",     "Edit10",    "Edit11",    "Edit12",    "Edit13",
      "Edit14",    "Edit15",    "Edit16",    "Button1",   "Edit17",    "Edit18",    "ComboBox3"};
  QWidget* previous = nullptr;
  for (const char* name : kOrder) {
    QWidget* control = Control<QWidget>(name);
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
}

void TForm1::Connect(const char* button, void (TForm1::*handler)()) {
  connect(Control<QAbstractButton>(button), &QAbstractButton::clicked, this,
          [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
}

GameSettings TForm1::GatherSettings() const {
  GameSettings settings;
  settings.GameName = Local8Bit(Control<QLineEdit>("Edit1")->text());
  settings.DosBoxDir = Local8Bit(Control<QLineEdit>("Edit17")->text());
  settings.GameDir = Local8Bit(Control<QLineEdit>("Edit2")->text());
  settings.GameExe = Local8Bit(Control<QLineEdit>("Edit18")->text());
  settings.OverclockChoice = Pick(Control<QComboBox>("ComboBox2"));
  settings.CyclesChoice = Pick(Control<QComboBox>("ComboBox1"));
  settings.RamChoice = Pick(Control<QComboBox>("ComboBox3"));
  settings.SoundBlaster = Control<QCheckBox>("CheckBox1")->isChecked();
  settings.Gus = Control<QCheckBox>("CheckBox2")->isChecked();
  settings.PcSpeaker = Control<QCheckBox>("CheckBox3")->isChecked();
  settings.Xms = Control<QCheckBox>("CheckBox4")->isChecked();
  settings.Ems = Control<QCheckBox>("CheckBox5")->isChecked();
  settings.Umb = Control<QCheckBox>("CheckBox6")->isChecked();
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    settings.Bindings[i] = Local8Bit(bindingFields_[i]->text());
  }
  return settings;
}

void TForm1::SetBinding(PadButton button, const KeyName& key) {
  bindingFields_[static_cast<std::size_t>(button)]->setText(QString::fromLocal8Bit(key));
}

void TForm1::FormCreate() { PlaceOnScreen(*this, 290, 247); }

void TForm1::SpeedButton1Click() {
  QLineEdit* name = Control<QLineEdit>("Edit1");
  name->setText(name->text() + QStringLiteral(".gpe"));
}

void TForm1::SpeedButton2Click() {
  auto* paths = Control<QLabel>("Label8");
  auto* executable = Control<QLabel>("Label9");
  paths->setText(QString::fromLatin1(kCardRoot) + Control<QLineEdit>("Edit17")->text() +
                 QLatin1Char('/') + Control<QLineEdit>("Edit2")->text());
  executable->setText(Control<QLineEdit>("Edit18")->text());
  paths->adjustSize();
  executable->adjustSize();
}

void TForm1::Button1Click() { save_.SaveGameConfig(GatherSettings()); }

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

void TForm1::BindPad(PadButton button) {
  binding_.BeginBinding(InfoOf(button).padNumber.value());
  TForm2 keyboard(binding_, *this, this);
  keyboard.exec();
}

}  // namespace orvandel::ui
