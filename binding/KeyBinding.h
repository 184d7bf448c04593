// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/GameSettings.h"

namespace orvandel {

// Where a finished key binding lands: the main window's binding field of that pad button.
class BindingTarget {
 public:
  virtual void SetBinding(PadButton button, const KeyName& key) = 0;

 protected:
  ~BindingTarget() = default;
};

// The run-wide state of key binding. Neither value is reset when a binding ends.
class KeyBinding {
 public:
  int PendingPad() const { return pendingPad_; }
  const KeyName& ChosenKey() const { return chosenKey_; }

  void BeginBinding(int padNumber) { pendingPad_ = padNumber; }
  void PickKey(std::string_view keyName) { chosenKey_ = keyName; }
  // A key button of the keyboard: picks its name, if it has one.
  void PressKeyButton(std::size_t button);
  // Binds ChosenKey to the pending pad button; nothing when no bindable button is pending.
  void UseKey(BindingTarget& target) const;

 private:
  int pendingPad_ = 0;
  KeyName chosenKey_;
};

}  // namespace orvandel
