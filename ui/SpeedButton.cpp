#include "ui/SpeedButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvandel::ui {

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

QSize SpeedButton::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(text()) + 6, fontMetrics().height() + 6);
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  QRect face = rect();
  if (isDown()) face.translate(1, 1);
  painter.drawText(face, Qt::AlignCenter | Qt::TextDontClip, text());
}

}  // namespace orvandel::ui
