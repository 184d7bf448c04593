// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

namespace orvandel::ui {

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

}  // namespace orvandel::ui
