// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility/AccessibleFactories.h"

#include <QAccessibleWidget>
#include <QDialog>

namespace orvandel::ui {

namespace {

class DialogAccessible : public QAccessibleWidget {
 public:
  explicit DialogAccessible(QDialog* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = widget()->isModal();
    return state;
  }
};

}  // namespace

QAccessibleInterface* WindowAccessible(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // Asked class by class from the object's own up: a plain widget that is a window of its own
  // (no popup, no tool tip).
  if (className == QLatin1String("QWidget") && widget->windowType() == Qt::Window) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  if (className == QLatin1String("QDialog")) {
    return new DialogAccessible(static_cast<QDialog*>(widget));
  }
  return nullptr;
}

}  // namespace orvandel::ui
