// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <span>
#include <string_view>

#include "ui/ControlTable.h"

namespace orvandel::ui {

// The core's tables hold ASCII texts.
inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Stops the program, naming the control a window was built without: a fault of its layout
// table.
[[noreturn]] void MissingControl(const QWidget& window, const char* name);

// A built window's named controls by name, from one walk over its children: the main window
// looks up about a hundred of them, and each findChild walks the whole tree.
class ControlIndex {
 public:
  explicit ControlIndex(const QWidget& window);

  // The control of that name and kind, or null.
  template <typename T>
  T* Find(const char* name) const {
    return qobject_cast<T*>(controls_.value(QLatin1String(name)));
  }
  // The control of that name and kind. A window built without it is a fault of its layout
  // table: the program stops at once, naming the control.
  template <typename T>
  T* Require(const char* name) const {
    T* control = Find<T>(name);
    if (!control) MissingControl(window_, name);
    return control;
  }

 private:
  const QWidget& window_;
  QHash<QString, QWidget*> controls_;
};

// Builds one control of a layout table on its parent, named and placed as the row says.
QWidget* CreateControl(const ControlRow& row, QWidget* parent);

// Places a window as both windows' FormCreate formulas do: half the width and height (integer
// halves) of the primary screen's available area less the given amounts, from that area's
// origin; at 0,0 when there is no screen.
void PlaceOnScreen(QWidget& window, int lessLeft, int lessTop);

// Makes each label the buddy of the control it names and gives that control the label's text
// as its accessible name (a list also as its description, which is what gets announced).
void LinkLabels(std::span<const ControlRow> rows, const ControlIndex& controls);

}  // namespace orvandel::ui
