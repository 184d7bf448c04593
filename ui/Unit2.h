#pragma once

#include <QDialog>

#include "binding/KeyBinding.h"

namespace orvandel::ui {

// The on-screen PC keyboard on which the key for one pad button is picked. A new one is
// made for every binding; only "Use Key" applies the pick.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2(KeyBinding& binding, BindingTarget& target, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void Button1Click();

  KeyBinding& binding_;
  BindingTarget& target_;
};

}  // namespace orvandel::ui
