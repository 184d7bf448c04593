// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout/ControlFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "ui/Latin1.h"
#include "ui/widgets/Bevel.h"
#include "ui/widgets/CompletingComboBox.h"
#include "ui/widgets/Picture.h"
#include "ui/widgets/SpeedButton.h"

namespace orvandel::ui {

namespace {

// The frame on parent that the square lies on, the topmost if several do.
Bevel* FrameUnder(const QRect& square, QWidget* parent) {
  // children() lists siblings from the bottom of the stack to the top, so the walk runs backwards
  // and stops at the first match.
  const QObjectList& children = parent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* bevel = dynamic_cast<Bevel*>(*it);
    // Both rectangles are in the parent's coordinates. The whole square must fit: one that
    // overhangs the frame by a pixel doesn't match.
    if (bevel && bevel->geometry().contains(square)) return bevel;
  }
  return nullptr;
}

}  // namespace

// The switch builds the widget, and the shared tail then names and places it. Null comes back for
// an inset, which only adds to an existing frame, and for a picture without a paint function. A
// frame's row must be built before its insets' rows, because FrameUnder searches only the children
// the parent has by then.
QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
  const QString text = Latin1(row.text);
  QWidget* control = nullptr;
  switch (row.kind) {
    case ControlKind::Label:
      control = new QLabel(text, parent);
      break;
    case ControlKind::Bevel:
      control = new Bevel(parent);
      break;
    case ControlKind::Inset:
      if (Bevel* frame = FrameUnder(row.place, parent)) {
        // The frame gets the square in its own coordinates: with the frame at 100,50, a square at
        // 110,60 is added at 10,10.
        frame->AddInset(row.place.translated(-frame->pos()));
      }
      return nullptr;
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setPlaceholderText(text);
      control = edit;
      break;
    }
    case ControlKind::List:
      control = new CompletingComboBox(parent);
      break;
    case ControlKind::CheckBox:
      control = new QCheckBox(text, parent);
      control->setAccessibleName(text);
      break;
    case ControlKind::SpeedButton: {
      auto* button = new SpeedButton(parent);
      button->setText(text);
      control = button;
      break;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, parent);
      // Enter presses the focused button in every window, as on the platform the windows
      // come from; Qt does it only in dialogs unless told.
      button->setAutoDefault(true);
      control = button;
      break;
    }
    case ControlKind::Picture:
      if (!row.role.paint) return nullptr;
      control = new Picture(row.role.paint, parent);
      break;
    case ControlKind::Memo:
      control = new QTextEdit(parent);
      break;
  }
  if (!control) return nullptr;
  control->setObjectName(QLatin1String(row.name));
  // Width 0 leaves the size to the control, and the row's height is then ignored too.
  if (row.place.width() == 0) {
    control->move(row.place.topLeft());
    control->adjustSize();
  } else {
    control->setGeometry(row.place);
  }
  return control;
}

}  // namespace orvandel::ui
