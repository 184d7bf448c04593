// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_window/KeyboardWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "binding/KeyTable.h"
#include "ui/Latin1.h"
#include "ui/TopLevelHandler.h"
#include "ui/keyboard_window/KeyboardWindowLayout.h"
#include "ui/keyboard_window/PhysicalKeys.h"
#include "ui/layout/ControlFactory.h"
#include "ui/layout/ControlIndex.h"
#include "ui/layout/WindowPlacement.h"
#include "ui/look/WindowFont.h"
#include "ui/widgets/SpeedButton.h"

namespace orvandel::ui {

namespace {

constexpr QSize kClientSize{618, 265};

// Keys that keep their meaning in the window: apply, move the focus, close.
bool IsWindowKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
         key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape;
}

}  // namespace

KeyboardWindow::KeyboardWindow(KeyBinding& binding, BindingTarget& target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      binding_(binding),
      target_(target),
      keyButtons_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Virtual Keyboard"));
  setFixedSize(kClientSize);
  // The window's own, not the application's, which a platform theme may replace.
  setFont(WindowFont());

  for (const ControlRow& row : KeyboardWindowControls()) {
    QWidget* control = CreateControl(row, this);
    if (row.role.handler == Handler::UseKey) {
      ConnectHandler(static_cast<QAbstractButton*>(control), this, [this] { UseKey(); });
    }
  }
  // One group for the key buttons, each known by its place in the key table.
  keyButtons_->setExclusive(false);
  const auto& keys = KeyTable();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyButton& key = keys[i];
    auto* button = new SpeedButton(this);
    button->setObjectName(Latin1(key.control));
    button->setText(Latin1(key.caption));
    button->setAccessibleName(Latin1(key.spokenName));
    if (!key.keyName) button->setAccessibleDescription(QStringLiteral("Binds nothing"));
    button->setGeometry(key.left, key.top, key.width, key.height);
    keyButtons_->addButton(button, static_cast<int>(i));
  }
  connect(keyButtons_, &QButtonGroup::idClicked, this, [this](int index) {
    RunHandler([this, index] { binding_.PressKeyButton(static_cast<std::size_t>(index)); });
  });

  const ControlIndex controls(*this);
  useKeyButton_ = controls.Require<QPushButton>("Button1");
  padNumberEdit_ = controls.Require<QLineEdit>("Edit1");
  useKeyButton_->setDefault(true);
  padNumberEdit_->setAccessibleName(QStringLiteral("Pad Number"));
  // The key events reach whichever of the two has the focus.
  useKeyButton_->installEventFilter(this);
  padNumberEdit_->installEventFilter(this);
  PlaceOnScreen(*this, 313, 170);
  padNumberEdit_->setText(QString::number(binding_.PendingPad()));
}

void KeyboardWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // "Use Key" has the focus at every opening, so Enter or Space applies the pick.
  useKeyButton_->setFocus();
}

bool KeyboardWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto& press = static_cast<const QKeyEvent&>(*event);
    if (!IsWindowKey(press.key())) {
      // A physical key picks the on-screen key of the same name, as a click on it would;
      // the number field still takes what is typed into it.
      if (const auto name = KeyNameOf(press)) {
        const auto& table = KeyTable();
        for (std::size_t i = 0; i < table.size(); ++i) {
          if (table[i].keyName == *name) keyButtons_->button(static_cast<int>(i))->click();
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void KeyboardWindow::UseKey() {
  binding_.UseKey(target_);
  accept();
}

}  // namespace orvandel::ui
