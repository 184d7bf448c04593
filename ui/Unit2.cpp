/*
 * Builds a fixed-size dialog showing a PC keyboard and routes its clicks into the KeyBinding it
 * shares with its creator. The constructor lays out the table-driven controls, then adds one
 * button per key table entry, and finally wires Button1 and fills Edit1. A key click only tells
 * the binding which table index was pressed; Button1 makes the binding apply the pick to the
 * target, then closes the dialog.
 */
#include "ui/Unit2.h"

#include <QLineEdit>
#include <QPushButton>

#include "binding/KeyTable.h"
#include "ui/Application.h"
#include "ui/ControlTable.h"
#include "ui/Controls.h"
#include "ui/SpeedButton.h"

namespace orvandel::ui {

namespace {

constexpr QSize kClientSize{618, 265};

}  // namespace

TForm2::TForm2(KeyBinding& binding, BindingTarget& target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      binding_(binding),
      target_(target) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Virtual Keyboard"));
  setFixedSize(kClientSize);

  for (const ControlRow& row : KeyboardWindowControls()) CreateControl(row, this);
  const auto& keys = KeyTable();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyButton& key = keys[i];
    auto* button = new SpeedButton(this);
    button->setObjectName(Latin1(key.control));
    button->setText(Latin1(key.caption));
    button->setGeometry(key.left, key.top, key.width, key.height);
    // The index is captured by value, since the loop variable is gone by the time a click arrives.
    connect(button, &SpeedButton::clicked, this,
            [this, i] { RunHandler([this, i] { binding_.PressKeyButton(i); }); });
  }

  // Found by object name, so the control rows must supply a push button named Button1 and a line
  // edit named Edit1.
  auto* useKey = findChild<QPushButton*>(QStringLiteral("Button1"));
  useKey->setDefault(true);
  connect(useKey, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
  findChild<QLineEdit*>(QStringLiteral("Edit1"))->setAccessibleName(QStringLiteral("Pad Number"));
  FormCreate();
}

void TForm2::FormCreate() {
  PlaceOnScreen(*this, 313, 170);
  // Read once during construction, so the pending pad must be set before the dialog is created.
  findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::number(binding_.PendingPad()));
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // "Use Key" has the focus at every opening, so Enter or Space applies the pick.
  findChild<QPushButton*>(QStringLiteral("Button1"))->setFocus();
}

void TForm2::Button1Click() {
  binding_.UseKey(target_);
  accept();
}

}  // namespace orvandel::ui
