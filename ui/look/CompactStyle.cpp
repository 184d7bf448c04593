// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/CompactStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "ui/look/DeferredIcon.h"
#include "ui/look/Ink.h"

namespace orvandel::ui {

namespace {

// A look's key in the pixmap cache: every field the drawing depends on, as it is, so that two
// looks share a key only when they are drawn alike. Each widget's palette is its own object, so
// its colours are part of the key, not the palette.
QString LookKey(QStyle::PrimitiveElement element, QSize size, const QStyleOption& option,
                const QStyleOptionFrame* frame, qreal ratio) {
  std::array<quint32, 9 + 2 + 2 * QPalette::NColorRoles> fields{};
  std::size_t at = 0;
  const auto add = [&](quint32 field) { fields[at++] = field; };
  const auto add64 = [&](quint64 field) {
    add(quint32(field));
    add(quint32(field >> 32));
  };
  add(element);
  add(quint32(size.width()));
  add(quint32(size.height()));
  add(quint32(option.state));
  add(option.direction);
  add(option.palette.currentColorGroup());
  add(frame ? 1 : 0);
  add(frame ? quint32(frame->lineWidth) : 0);
  add(frame ? quint32(frame->features) : 0);
  add64(std::bit_cast<quint64>(double(ratio)));
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    add64(option.palette.color(static_cast<QPalette::ColorRole>(role)).rgba64());
  }
  QString key = QStringLiteral("orvandel-look-");
  key.append(reinterpret_cast<const QChar*>(fields.data()),
             qsizetype(fields.size() * sizeof(quint32) / sizeof(QChar)));
  return key;
}

// A field's frame is alike along its length between its rounded ends: its look is drawn with
// ends this wide and a middle strip of kFrameStrip, the strip copied along the field, so that
// one look of each height serves every width.
constexpr int kFrameEnd = 6;
constexpr int kFrameStrip = 16;

}  // namespace

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  if (metric == PM_CheckBoxLabelSpacing) return 3;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QIcon CompactStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton) {
    return QProxyStyle::standardIcon(icon, option, widget);
  }
  // What the look-up would be told: the direction the option gives, and the widget while it
  // lives. The style outlives every widget.
  std::optional<QStyleOption> told;
  if (option) told.emplace(*option);
  return DeferredIcon([this, icon, told, widget = QPointer<const QWidget>(widget)] {
    return QProxyStyle::standardIcon(icon, told ? &*told : nullptr, widget.data());
  });
}

void CompactStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  const qreal ratio = painter->device()->devicePixelRatio();
  // A fractional scale would round the copy's size to whole pixels.
  if ((element != PE_FrameLineEdit && element != PE_IndicatorCheckBox) ||
      ratio != std::floor(ratio)) {
    DrawLook(element, option, painter, widget);
    return;
  }
  const QSize size = option->rect.size();
  const bool stretched = element == PE_FrameLineEdit && size.width() > 2 * kFrameEnd + kFrameStrip;
  const QSize drawn = stretched ? QSize(2 * kFrameEnd + kFrameStrip, size.height()) : size;
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  const QString key = LookKey(element, drawn, *option, frame, ratio);
  QPixmap look;
  if (!QPixmapCache::find(key, &look)) {
    look = QPixmap(drawn * ratio);
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    QPainter lookPainter(&look);
    // The option as its own type, moved to the copy's corner.
    const auto draw = [&](auto copy) {
      copy.rect = QRect(QPoint(), drawn);
      DrawLook(element, &copy, &lookPainter, widget);
    };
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
  const QPoint at = option->rect.topLeft();
  if (!stretched) {
    painter->drawPixmap(at, look);
    return;
  }
  // Copied one to one, never scaled, so each pixel is the look's own.
  const int height = size.height();
  const auto copy = [&](int x, int from, int width) {
    painter->drawPixmap(QRectF(at.x() + x, at.y(), width, height), look,
                        QRectF(from * ratio, 0, width * ratio, height * ratio));
  };
  copy(0, 0, kFrameEnd);
  const int middle = size.width() - kFrameEnd;
  for (int x = kFrameEnd; x < middle; x += kFrameStrip) {
    copy(x, kFrameEnd, std::min(kFrameStrip, middle - x));
  }
  copy(middle, kFrameEnd + kFrameStrip, kFrameEnd);
}

void CompactStyle::DrawLook(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  // A field that only shows a value (a binding field) is often empty: its outline must show
  // on the window whatever the palette, where the platform's is a shade of the background.
  if (element == PE_FrameLineEdit && (option->state & State_ReadOnly) &&
      !(option->state & State_HasFocus)) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(LineInk(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(.5, .5, -.5, -.5), 2, 2);
    painter->restore();
  }
}

}  // namespace orvandel::ui
