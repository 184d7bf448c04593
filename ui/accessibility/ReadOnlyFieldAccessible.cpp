// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility/AccessibleFactories.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace orvandel::ui {

namespace {

// The field's text can be read, selected and copied, never changed.
class ReadOnlyField : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // The role stays that of a text field; the state below is what marks it as read-only.
  explicit ReadOnlyField(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // The generic widget state does not claim to be editable, so nothing has to be cleared before
    // these flags are added.
    state.readOnly = true;
    state.selectableText = true;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    // Only the value is the field's content; name, description and the rest come from the generic
    // widget.
    return kind == QAccessible::Value ? Field()->text() : QAccessibleWidget::text(kind);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters with two base classes: through a void pointer, the caller needs the address
    // of the text interface part, not of the whole object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // A line edit has at most one selection, so only index 0 can yield a range; otherwise both
    // ends stay 0. The end is exclusive: three characters from position 2 give 2 and 5.
    if (index == 0 && Field()->hasSelectedText()) {
      *start = Field()->selectionStart();
      *end = *start + Field()->selectionLength();
    }
  }
  int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Field()->deselect(); }
  // Converts an exclusive end to the length QLineEdit expects: 2 to 5 becomes start 2, length 3.
  void setSelection(int, int start, int end) override { Field()->setSelection(start, end - start); }
  int cursorPosition() const override { return Field()->cursorPosition(); }
  void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    return Field()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Field()->text().size()); }
  QRect characterRect(int offset) const override {
    const QString text = Field()->text();
    // The offset just past the last character is a valid caret position but has no character, so
    // it gets an empty rectangle.
    if (offset < 0 || offset >= text.size()) return {};
    // Measured from the caret, which knows the field's margins and scrolling.
    const QFontMetrics metrics = Field()->fontMetrics();
    const QRect caret = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Shifts the caret's x by the difference in text width. With 7-pixel characters and the caret
    // at x 50 before character 4, character 1 starts at 50 + 7 - 28 = 29.
    const int left = caret.x() + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(Field()->cursorPosition()));
    return {Field()->mapToGlobal(QPoint(left, caret.y())),
            QSize(metrics.horizontalAdvance(text[offset]), caret.height())};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Field()->cursorPositionAt(Field()->mapFromGlobal(point));
  }
  // A line edit scrolls to keep its caret visible, so moving the caret brings the text into view.
  void scrollToSubstring(int start, int) override { Field()->setCursorPosition(start); }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    // No formatting is reported, and the whole text counts as one run.
    return {};
  }

 private:
  QLineEdit* Field() const { return static_cast<QLineEdit*>(widget()); }
};

}  // namespace

QAccessibleInterface* ReadOnlyFieldAccessible(const QString& className, QObject* object) {
  auto* field = qobject_cast<QLineEdit*>(object);
  // Subclasses of QLineEdit are served too, once the query climbs to this class name. The cast
  // yields null for other objects, so it is tested before isReadOnly is called.
  if (className != QLatin1String("QLineEdit") || !field || !field->isReadOnly()) return nullptr;
  return new ReadOnlyField(field);
}

}  // namespace orvandel::ui
