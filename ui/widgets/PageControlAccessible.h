// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace orvandel::ui {

// For QAccessible::installFactory: a page control's tabs are a page tab list whose tab of the
// shown page is selected. Qt's tab bar tells that tab as focused wherever the focus is.
QAccessibleInterface* PageControlAccessible(const QString& className, QObject* object);

}  // namespace orvandel::ui
