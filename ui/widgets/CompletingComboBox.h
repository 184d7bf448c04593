// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace orvandel::ui {

// A list with an editable text part in which the pick follows the completion: a typed
// character completes to the first item (from the top, ignoring case) that begins with the
// typed text and picks it; text that no item begins with leaves no pick. Typed text is never
// added as an item. The pick is currentIndex(), -1 for none.
class CompletingComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CompletingComboBox(QWidget* parent = nullptr);

  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Complete(const QString& typed);
  // Drops the pick but keeps the text part as it is.
  void ClearPick();
};

}  // namespace orvandel::ui
