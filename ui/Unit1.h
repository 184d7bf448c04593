#pragma once

#include <QWidget>
#include <array>

#include "binding/KeyBinding.h"
#include "model/GameSettings.h"
#include "output/GameFiles.h"

class QLineEdit;

namespace orvandel::ui {

// The main window: its controls hold the settings of the game being prepared.
class TForm1 : public QWidget, public BindingTarget {
  Q_OBJECT

 public:
  explicit TForm1(KeyBinding& binding, QWidget* parent = nullptr);

  // The settings as the controls hold them now.
  GameSettings GatherSettings() const;
  const GameConfigSave& Save() const { return save_; }

  void SetBinding(PadButton button, const KeyName& key) override;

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
  void SetTabOrder();
  void Connect(const char* button, void (TForm1::*handler)());
  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(QLatin1String(name));
  }

  KeyBinding& binding_;
  GameConfigSave save_;
  std::array<QLineEdit*, kPadButtonCount> bindingFields_{};
};

}  // namespace orvandel::ui
