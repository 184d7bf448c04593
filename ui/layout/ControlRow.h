// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <optional>
#include <span>
#include <string_view>

#include "model/GameSettings.h"

class QPainter;
class QWidget;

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

// What a click on a button does; each window connects the kinds its rows name.
enum class Handler {
  None,
  AppendGpeSuffix,
  PreviewPaths,
  SaveGameConfig,
  UseKey,
};

using ListItems = std::span<const std::string_view> (*)();
using PaintPicture = void (*)(QPainter& painter, const QWidget& picture);

// What a control is for, beyond where it sits: the setting it holds, a list's items, what a
// click does, how a picture is drawn.
struct ControlRole {
  std::optional<Field> field =
      std::nullopt;  // a text field's text, a list's pick or a check box's flag
  ListItems items = nullptr;
  bool pickOnly = false;  // a list whose text, when it is no item, is no pick rather than refused
  Handler handler = Handler::None;
  PaintPicture paint = nullptr;
};

// The roles of most rows, in a word.
constexpr ControlRole Holds(Field field) { return {.field = field}; }
constexpr ControlRole Lists(Field field, ListItems items) {
  return {.field = field, .items = items};
}
constexpr ControlRole Does(Handler handler) { return {.handler = handler}; }
constexpr ControlRole Draws(PaintPicture paint) { return {.paint = paint}; }

// Text fields are 21 pixels high, lists too; labels size themselves.
inline constexpr int kFieldHeight = 21;

// One control of a window: where it sits, what it says and what it is for. A label of width
// 0 takes the size of its text.
struct ControlRow {
  ControlKind kind;
  const char* name;
  int page;  // 0: the window itself; 1 to 3: the main window's tab pages
  QRect place;
  std::string_view text = "";   // a caption; for a text field, the example it shows while empty
  const char* buddy = nullptr;  // the control a label names
  ControlRole role = {};
};

}  // namespace orvandel::ui
