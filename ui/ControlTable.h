// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <span>

#include "model/GameSettings.h"

namespace orvandel::ui {

enum class ControlKind {
  Label,
  Bevel,
  Inset,  // a small bevelled square drawn by the frame it lies on: decoration, not a control
  Edit,
  List,
  CheckBox,
  SpeedButton,
  PushButton,
  Picture,
  Memo
};

// One control of a window: where it sits and what it says. A label of width 0 takes the size
// of its text.
struct ControlRow {
  ControlKind kind;
  const char* name;
  int page;  // 0: the window itself; 1 to 3: the main window's tab pages
  QRect place;
  const char* text = "";        // a caption; for a text field, the example it shows while empty
  const char* buddy = nullptr;  // the control a label names
};

// The main window's controls other than the pad buttons and their binding fields, in the
// order they are stacked (first is lowest).
std::span<const ControlRow> MainWindowControls();

// The pad buttons on page 1, each with its binding field. U, L, D and R have no handler.
struct PadControl {
  PadButton button;
  const char* buttonName;
  QRect buttonPlace;
  const char* fieldName;
  QRect fieldPlace;
};
std::span<const PadControl> PadControls();

// The keyboard window's controls other than the key buttons.
std::span<const ControlRow> KeyboardWindowControls();

}  // namespace orvandel::ui
