// SPDX-License-Identifier: GPL-3.0-or-later
#include "binding/KeyBinding.h"

#include "binding/KeyTable.h"

namespace orvandel {

// Joins a button position to its key name and a pad number to its pad button; a failed lookup
// changes nothing.
void KeyBinding::PressKeyButton(std::size_t button) {
  if (auto name = KeyNameAt(button)) PickKey(*name);
}

void KeyBinding::UseKey(BindingTarget& target) const {
  if (auto button = PadButtonOf(pendingPad_)) target.SetBinding(*button, chosenKey_);
}

}  // namespace orvandel
