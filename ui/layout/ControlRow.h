// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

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

// Text fields are 21 pixels high, lists too; labels size themselves.
inline constexpr int kFieldHeight = 21;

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

}  // namespace orvandel::ui
