// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "binding/KeyBinding.h"
#include "model/GameSettings.h"
#include "output/GameFiles.h"
#include "ui/layout/ControlRow.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace orvandel {
class InvalidSettings;
}

namespace orvandel::ui {

class ControlIndex;
class PageControl;

// The main window (object name "Form1"): its controls hold the settings of the game being
// prepared, and its pad buttons open the keyboard window to bind a key.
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
  // The handlers of the buttons, connected from the layout rows.
  void AppendGpeSuffix();
  void PreviewPaths();
  void SaveGameConfig();
  // Starts binding a key to a pad button and runs the keyboard window until it closes.
  void BindPad(PadButton button);

  void BuildControls();
  // The table's controls on one page (0: the window itself), in their stacking order.
  void BuildRows(int page, QWidget* parent);
  void ResolveControls(const ControlIndex& controls);
  void SetTabOrder(const ControlIndex& controls);
  void AddPageShortcuts();
  void Connect(QAbstractButton* button, std::function<void()> handler);
  // The label a refused setting is shown under.
  QString LabelOf(const InvalidSettings& refused) const;

  KeyBinding& binding_;
  GameConfigSave save_;

  // The controls that hold a setting, each with its row.
  struct HeldSetting {
    const ControlRow* row;
    QWidget* control;
  };
  std::vector<HeldSetting> settingControls_;

  // The controls the handlers use, found once when the window is built.
  PageControl* pages_ = nullptr;
  QLineEdit* gameNameEdit_ = nullptr;
  QLineEdit* dosBoxDirEdit_ = nullptr;
  QLineEdit* gameDirEdit_ = nullptr;
  QLineEdit* gameExeEdit_ = nullptr;
  QLabel* pathsPreview_ = nullptr;
  QLabel* executablePreview_ = nullptr;
  std::array<QLineEdit*, kPadButtonCount> bindingFields_{};
  std::array<QAbstractButton*, kPadButtonCount> padButtons_{};
};

}  // namespace orvandel::ui
