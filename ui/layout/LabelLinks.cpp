// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout/LabelLinks.h"

#include <QComboBox>
#include <QLabel>

namespace orvandel::ui {

// Run this once the controls exist and the index has been built, since both ends of a link are
// looked up by name. A row whose label or buddy isn't found is skipped.
void LinkLabels(std::span<const ControlRow> rows, const ControlIndex& controls) {
  for (const ControlRow& row : rows) {
    if (!row.buddy) continue;
    auto* label = controls.Find<QLabel>(row.name);
    auto* buddy = controls.Find<QWidget>(row.buddy);
    if (!label || !buddy) continue;
    label->setBuddy(buddy);
    const QString name = label->text().trimmed();
    buddy->setAccessibleName(name);
    if (qobject_cast<QComboBox*>(buddy)) buddy->setAccessibleDescription(name);
  }
}

}  // namespace orvandel::ui
