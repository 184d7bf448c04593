// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "ui/CompletingComboBox.h"
#include "ui/Pictures.h"
#include "ui/Shading.h"
#include "ui/SpeedButton.h"

namespace orvandel::ui {

namespace {

// A bevelled frame: an etched rectangle, sunk into the face around it.
// It also draws the small squares set into it, which are no controls of their own.
class Bevel : public QWidget {
 public:
  using QWidget::QWidget;

  // The square is kept in the frame's own coordinates, as paintEvent draws it. Nothing repaints
  // here, so a square added after the first paint shows only at the next one.
  void AddInset(const QRect& place) { insets_.push_back(place); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor& dark = palette().color(QPalette::Dark);
    const QColor& light = palette().color(QPalette::Light);
    // The frame's own outline goes last, drawn exactly like the squares. Each gets two rings one
    // pixel apart with the colours swapped, which makes the groove.
    for (const QRect& frame : insets_ + QList<QRect>{rect()}) {
      DrawEdge(painter, frame, dark, light);
      DrawEdge(painter, frame.adjusted(1, 1, -1, -1), light, dark);
    }
  }

 private:
  QList<QRect> insets_;
};

// The frame on parent that the square lies on, the topmost if several do.
Bevel* FrameUnder(const QRect& square, QWidget* parent) {
  const QObjectList& children = parent->children();
  // Children are kept in stacking order, lowest first, so walking backwards meets the topmost
  // frame first. The square and geometry() are both in the parent's coordinates, and the square
  // must lie wholly inside.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* bevel = dynamic_cast<Bevel*>(*it);
    if (bevel && bevel->geometry().contains(square)) return bevel;
  }
  return nullptr;
}

}  // namespace

// The parent owns the result. Null comes back for an inset, which becomes part of its frame, and
// for a picture whose name is unknown, so callers must allow for it.
QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
  const QString text = QString::fromLatin1(row.text);
  QWidget* control = nullptr;
  switch (row.kind) {
    case ControlKind::Label:
      control = new QLabel(text, parent);
      break;
    case ControlKind::Bevel:
      control = new Bevel(parent);
      break;
    case ControlKind::Inset:
      // The frame's row must come before its insets in the table, or the square is dropped without
      // a word. A square at 20,30 on a frame at 8,10 is stored at 12,20.
      if (Bevel* frame = FrameUnder(row.place, parent)) {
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
      // Otherwise Enter in a dialog could press this button.
      button->setAutoDefault(false);
      control = button;
      break;
    }
    case ControlKind::Picture:
      control = CreatePicture(row.name, parent);
      break;
    case ControlKind::Memo:
      control = new QTextEdit(parent);
      break;
  }
  if (!control) return nullptr;
  control->setObjectName(QLatin1String(row.name));
  // The size is taken from the text as it is now; whoever changes the text later must call
  // adjustSize again.
  if (row.place.width() == 0) {
    control->move(row.place.topLeft());
    control->adjustSize();
  } else {
    control->setGeometry(row.place);
  }
  return control;
}

void MissingControl(const QWidget& window, const char* name) {
  qFatal("%s has no control %s of the kind it needs", qPrintable(window.objectName()), name);
}

// A snapshot: controls created afterwards are not found, so a new index is needed after building
// more. The window is held by reference and must outlive the index.
ControlIndex::ControlIndex(const QWidget& window) : window_(window) {
  // As findChild would, the first of a name wins.
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (!name.isEmpty() && !controls_.contains(name)) controls_.insert(name, control);
  }
}

void PlaceOnScreen(QWidget& window, int lessLeft, int lessTop) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    window.move(0, 0);
    return;
  }
  // The area left by task bars and docks, wherever the primary screen lies on the desktop.
  const QRect area = screen->availableGeometry();
  // With an area of 1920 by 1040 at 0,0 and amounts 290 and 247, the window goes to 670,273.
  window.move(area.x() + area.width() / 2 - lessLeft, area.y() + area.height() / 2 - lessTop);
}

void LinkLabels(std::span<const ControlRow> rows, const ControlIndex& controls) {
  for (const ControlRow& row : rows) {
    if (!row.buddy) continue;
    auto* label = controls.Find<QLabel>(row.name);
    auto* buddy = controls.Find<QWidget>(row.buddy);
    // Either end may belong to a page that is not built yet; a later call with a fresh index makes
    // that link.
    if (!label || !buddy) continue;
    label->setBuddy(buddy);
    const QString name = label->text().trimmed();
    buddy->setAccessibleName(name);
    if (qobject_cast<QComboBox*>(buddy)) buddy->setAccessibleDescription(name);
  }
}

}  // namespace orvandel::ui
