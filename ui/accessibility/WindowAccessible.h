// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace orvandel::ui {

// For QAccessible::installFactory: a top-level window of our own is a frame, not Qt's filler,
// and a dialog says whether it is modal.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object);

}  // namespace orvandel::ui
