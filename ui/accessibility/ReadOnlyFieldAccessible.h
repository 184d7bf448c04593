// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace orvandel::ui {

// For QAccessible::installFactory: a text field that is read-only when a screen reader first
// asks about it is told as read-only text, not as editable (Qt's own says both).
QAccessibleInterface* ReadOnlyFieldAccessible(const QString& className, QObject* object);

}  // namespace orvandel::ui
