#include "ui/SpeedButton.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>

namespace orvandel::ui {

namespace {

// Captions laid out once per text and font for the whole run: every keyboard window is new,
// its hundred captions are not.
const QStaticText& LaidOut(const QString& text, const QFont& font) {
  static QHash<QString, QStaticText> cache;
  const QString key = font.key() + QLatin1Char('\n') + text;
  auto found = cache.find(key);
  if (found == cache.end()) {
    QStaticText caption(text);
    caption.setTextFormat(Qt::PlainText);
    caption.setPerformanceHint(QStaticText::AggressiveCaching);
    caption.prepare(QTransform(), font);
    found = cache.insert(key, caption);
  }
  return *found;
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize SpeedButton::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(text()) + 6, fontMetrics().height() + 6);
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const int w = width(), h = height();
  const bool down = isDown();
  // A face with two edges, lit from the top left when raised and from the bottom right when
  // pressed; plain fills, the cheapest thing the raster engine draws.
  const QColor& light = colours.color(QPalette::Light);
  const QColor& midlight = colours.color(QPalette::Midlight);
  const QColor& dark = colours.color(QPalette::Dark);
  const QColor& shadow = colours.color(QPalette::Shadow);
  const QColor& outerLit = down ? shadow : light;
  const QColor& outerDark = down ? light : shadow;
  const QColor& innerLit = down ? dark : midlight;
  const QColor& innerDark = down ? midlight : dark;
  painter.fillRect(2, 2, w - 4, h - 4, colours.button());
  painter.fillRect(0, 0, w - 1, 1, outerLit);
  painter.fillRect(0, 1, 1, h - 2, outerLit);
  painter.fillRect(0, h - 1, w, 1, outerDark);
  painter.fillRect(w - 1, 0, 1, h - 1, outerDark);
  painter.fillRect(1, 1, w - 3, 1, innerLit);
  painter.fillRect(1, 2, 1, h - 4, innerLit);
  painter.fillRect(1, h - 2, w - 2, 1, innerDark);
  painter.fillRect(w - 2, 1, 1, h - 3, innerDark);

  if (text().isEmpty()) return;
  const QStaticText& caption = LaidOut(text(), font());
  const QSizeF size = caption.size();
  QPoint at(qRound((w - size.width()) / 2), qRound((h - size.height()) / 2));
  if (down) at += QPoint(1, 1);
  painter.setPen(
      colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawStaticText(at, caption);
}

}  // namespace orvandel::ui
