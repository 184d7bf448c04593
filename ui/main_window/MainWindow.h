// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <array>

#include "binding/KeyBinding.h"
#include "model/GameSettings.h"
#include "output/GameFiles.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvandel::ui {

class ControlIndex;
class PageControl;

// The main window: its controls hold the settings of the game being prepared.
class MainWindow : public QWidget, public BindingTarget {
  Q_OBJECT

 public:
  explicit MainWindow(KeyBinding& binding, QWidget* parent = nullptr);

  // The settings as the controls hold them now. Raises InvalidSettings for a list whose text
  // is none of its items.
  GameSettings GatherSettings() const;
  const GameConfigSave& Save() const { return save_; }

  void SetBinding(PadButton button, const KeyName& key) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Button1Click();
  void SpeedButton10Click();
  void SpeedButton11Click();
  void SpeedButton12Click();
  void SpeedButton13Click();
  void SpeedButton14Click();
  void SpeedButton15Click();
  void SpeedButton16Click();
  void SpeedButton17Click();
  void SpeedButton18Click();
  void SpeedButton19Click();

  // Starts binding a key to a pad button and runs the keyboard window until it closes.
  void BindPad(PadButton button);
  void BuildControls();
  // The table's controls on one page (0: the window itself), in their stacking order.
  void BuildRows(int page, QWidget* parent);
  void ResolveControls(const ControlIndex& controls);
  void SetTabOrder(const ControlIndex& controls);
  void AddPageShortcuts();
  void Connect(QAbstractButton* button, void (MainWindow::*handler)());

  KeyBinding& binding_;
  GameConfigSave save_;

  // The controls the handlers use, found once when the window is built.
  PageControl* PageControl1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit17 = nullptr;
  QLineEdit* Edit18 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  std::array<QCheckBox*, 6> CheckBoxes{};  // CheckBox1 to CheckBox6
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  std::array<QLineEdit*, kPadButtonCount> bindingFields_{};
  std::array<QAbstractButton*, kPadButtonCount> padButtons_{};
};

}  // namespace orvandel::ui
