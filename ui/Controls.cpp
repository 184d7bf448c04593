#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

#include "ui/CompletingComboBox.h"
#include "ui/Pictures.h"
#include "ui/SpeedButton.h"

namespace orvandel::ui {

namespace {

// A bevelled frame, an etched rectangle: a dark outline with a light one beside it.
class Bevel : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = width(), h = height();
    const QColor& dark = palette().color(QPalette::Dark);
    const QColor& light = palette().color(QPalette::Light);
    auto outline = [&](int x, int y, const QColor& colour) {
      painter.fillRect(x, y, w - 1, 1, colour);
      painter.fillRect(x, y + h - 2, w - 1, 1, colour);
      painter.fillRect(x, y, 1, h - 1, colour);
      painter.fillRect(x + w - 2, y, 1, h - 1, colour);
    };
    outline(1, 1, light);
    outline(0, 0, dark);
  }
};

}  // namespace

QWidget* CreateControl(const ControlRow& row, QWidget* parent) {
  const QString text = QString::fromLatin1(row.text);
  QWidget* control = nullptr;
  switch (row.kind) {
    case ControlKind::Label:
      control = new QLabel(text, parent);
      break;
    case ControlKind::Bevel: {
      auto* frame = new Bevel(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      control = frame;
      break;
    }
    case ControlKind::Edit:
      control = new QLineEdit(parent);
      break;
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
  if (row.place.width() == 0) {
    control->move(row.place.topLeft());
    control->adjustSize();
  } else {
    control->setGeometry(row.place);
  }
  return control;
}

void LinkLabels(std::span<const ControlRow> rows, QWidget* window) {
  for (const ControlRow& row : rows) {
    if (!row.buddy) continue;
    auto* label = window->findChild<QLabel*>(QLatin1String(row.name));
    auto* buddy = window->findChild<QWidget*>(QLatin1String(row.buddy));
    if (!label || !buddy) continue;
    label->setBuddy(buddy);
    const QString name = label->text().trimmed();
    buddy->setAccessibleName(name);
    if (qobject_cast<QComboBox*>(buddy)) buddy->setAccessibleDescription(name);
  }
}

}  // namespace orvandel::ui
