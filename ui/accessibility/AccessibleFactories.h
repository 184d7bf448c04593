// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// For QAccessible::installFactory, each where Qt's own account of our windows misleads a
// screen reader. Asked class by class from the object's own class up, each answers only for
// the class it names and nullptr otherwise.
namespace orvandel::ui {

// A top-level window of our own is a frame, not Qt's filler; a dialog says whether it is modal.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object);

// A text field that is read-only when first asked about is read-only text, not also editable
// as Qt's own says.
QAccessibleInterface* ReadOnlyFieldAccessible(const QString& className, QObject* object);

// A page control's tabs are a page tab list whose tab of the shown page is selected; Qt's tab
// bar tells that tab as focused wherever the focus is. (ui/widgets/PageControlAccessible.cpp)
QAccessibleInterface* PageControlAccessible(const QString& className, QObject* object);

}  // namespace orvandel::ui
