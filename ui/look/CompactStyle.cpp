// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/CompactStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <cmath>

namespace orvandel::ui {

namespace {

// The colours a look is drawn in, as a cache key: each widget's palette is its own object.
size_t ColoursKey(const QPalette& palette) {
  // Each colour is hashed with the key so far as its seed, so the role a colour stands in counts
  // as well as its value. The colours are those of the palette's current group.
  size_t key = 0;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    key = qHashMulti(key, palette.color(static_cast<QPalette::ColorRole>(role)).rgba());
  }
  return key;
}

}  // namespace

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  if (metric == PM_CheckBoxLabelSpacing) return 3;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// Widgets that agree in everything the key holds share one pixmap, so whatever else comes to
// change the look of these two elements must join the key.
void CompactStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  const qreal ratio = painter->device()->devicePixelRatio();
  // A fractional scale would round the copy's size to whole pixels.
  if ((element != PE_FrameLineEdit && element != PE_IndicatorCheckBox) ||
      ratio != std::floor(ratio)) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const QSize size = option->rect.size();
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  // For a frame the last part packs line width and feature bits into one number: width 1 with bits
  // 2 gives 18. Other options give -1.
  const QString key = QStringLiteral("orvandel-%1-%2x%3-%4-%5-%6-%7-%8")
                          .arg(element)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(static_cast<uint>(option->state))
                          .arg(ColoursKey(option->palette))
                          .arg(ratio)
                          .arg(option->direction)
                          .arg(frame ? frame->lineWidth * 16 + int(frame->features) : -1);
  QPixmap look;
  if (!QPixmapCache::find(key, &look)) {
    // At ratio 2 a 13 by 13 box gets 26 by 26 pixels. The ratio is set before the painter opens,
    // so drawing still uses the 13 by 13 coordinates.
    look = QPixmap(size * ratio);
    look.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and whatever the style leaves unpainted must let the
    // background through.
    look.fill(Qt::transparent);
    QPainter lookPainter(&look);
    // The option as its own type, moved to the copy's corner.
    const auto draw = [&](auto copy) {
      copy.rect = QRect(QPoint(), size);
      QProxyStyle::drawPrimitive(element, &copy, &lookPainter, widget);
    };
    // Copied as a plain QStyleOption, a frame or button would lose the fields of its own type.
    if (frame) {
      draw(*frame);
    } else if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      draw(*button);
    } else {
      draw(*option);
    }
    lookPainter.end();
    QPixmapCache::insert(key, look);
  }
  // This draws the local pixmap, so a look the cache declined to keep still appears.
  painter->drawPixmap(option->rect.topLeft(), look);
}

}  // namespace orvandel::ui
