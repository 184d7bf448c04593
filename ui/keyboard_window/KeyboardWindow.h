// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "binding/KeyBinding.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace orvandel::ui {

// The keyboard window (object name "Form2"): the on-screen PC keyboard on which the key for
// one pad button is picked. A new one is made for every binding; only "Use Key" applies the
// pick.
class KeyboardWindow : public QDialog {
  Q_OBJECT

 public:
  KeyboardWindow(KeyBinding& binding, BindingTarget& target, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Applies the picked key to the pad button being bound and closes the window.
  void UseKey();

  KeyBinding& binding_;
  BindingTarget& target_;
  QPushButton* useKeyButton_ = nullptr;
  QLineEdit* padNumberEdit_ = nullptr;
  QButtonGroup* keyButtons_;
};

}  // namespace orvandel::ui
