// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CompletingComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvandel::ui {

namespace {

// The empty completer a text part carries while the list takes it in. The list lets go of it
// at once, so one for each window serves all of its lists.
QCompleter* Placeholder(QWidget& list) {
  QWidget* owner = list.window();
  const QString name = QStringLiteral("orvandel_placeholder_completer");
  auto* placeholder = owner->findChild<QCompleter*>(name, Qt::FindDirectChildrenOnly);
  if (!placeholder) {
    placeholder = new QCompleter(owner);
    placeholder->setObjectName(name);
  }
  return placeholder;
}

}  // namespace

CompletingComboBox::CompletingComboBox(QWidget* parent) : QComboBox(parent) {
  // Editable through a text part of our own rather than setEditable(), which would build the
  // drop-down list at once (it is built when it first drops down). The text part comes with an
  // empty completer, cheaper than the one the list would fill from its items, and the list
  // drops it with setCompleter(nullptr): the completion is ours.
  auto* edit = new QLineEdit(this);
  edit->setCompleter(Placeholder(*this));
  setLineEdit(edit);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  // Any other edit of the text (paste, Delete, cut) leaves a pick only if it still reads as one.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (currentIndex() >= 0 && text != itemText(currentIndex())) ClearPick();
  });
}

void CompletingComboBox::hidePopup() {
  QComboBox::hidePopup();
  // The closed drop-down's current item would go on telling screen readers it has the focus.
  // Let go of it once the list has taken its pick from it, which comes right after this.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!view()->isVisible()) {
          view()->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
      },
      Qt::QueuedConnection);
}

void CompletingComboBox::keyPressEvent(QKeyEvent* event) {
  QLineEdit* edit = lineEdit();
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (event->key() == Qt::Key_Backspace && plain) {
    ClearPick();
    edit->backspace();  // takes the selection if there is one, else the character before the caret
    event->accept();
    return;
  }
  const QString text = event->text();
  if (plain && !text.isEmpty() && text.at(0).isPrint()) {
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (Complete(edit->text().left(start) + text)) {
      event->accept();
      return;
    }
    ClearPick();
  }
  QComboBox::keyPressEvent(event);
}

bool CompletingComboBox::Complete(const QString& typed) {
  for (int i = 0; i < count(); ++i) {
    const QString item = itemText(i);
    if (item.startsWith(typed, Qt::CaseInsensitive)) {
      setCurrentIndex(i);
      lineEdit()->setText(item);
      lineEdit()->setSelection(static_cast<int>(typed.size()),
                               static_cast<int>(item.size() - typed.size()));
      return true;
    }
  }
  return false;
}

void CompletingComboBox::ClearPick() {
  if (currentIndex() < 0) return;
  QLineEdit* edit = lineEdit();
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  const int selStart = edit->selectionStart();
  const int selLength = static_cast<int>(edit->selectedText().size());
  setCurrentIndex(-1);
  edit->setText(text);
  if (selStart >= 0) {
    edit->setSelection(selStart, selLength);
  } else {
    edit->setCursorPosition(cursor);
  }
}

}  // namespace orvandel::ui
