// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout/ControlIndex.h"

namespace orvandel::ui {

void MissingControl(const QWidget& window, const char* name) {
  qFatal("%s has no control %s of the kind it needs", qPrintable(window.objectName()), name);
}

ControlIndex::ControlIndex(const QWidget& window) : window_(window) {
  // As findChild would, the first of a name wins.
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (!name.isEmpty() && !controls_.contains(name)) controls_.insert(name, control);
  }
}

}  // namespace orvandel::ui
