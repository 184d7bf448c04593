// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orvandel::ui {

namespace {

// The artwork's own faces, shaped in full: the captions' font skips shaping, which these
// would inherit otherwise.
QFont ArtFont(const QWidget& picture, const QString& family) {
  QFont font = picture.font();
  font.setFamily(family);
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

}  // namespace

// The title is drawn as a path rather than as text, so that it can take both a gradient fill and
// an outline.
void PaintBanner(QPainter& painter, const QWidget& picture) {
  QFont font = ArtFont(picture, QStringLiteral("DejaVu Serif"));
  font.setPixelSize(54);
  font.setBold(true);
  painter.setFont(font);
  // The page clips the banner's top 16 pixels; the title sits in the visible part.
  const QRect visible = picture.rect().adjusted(0, 16, 0, 0);
  QPainterPath title;
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("Orvandel");
  const int x = (picture.width() - metrics.horizontalAdvance(text)) / 2;
  // This is the baseline, not the top of the text. With a height of 96, an ascent of 50 and a
  // descent of 13 it is 16 + (80 + 50 - 13) / 2 - 8 = 66.
  const int y = visible.top() + (visible.height() + metrics.ascent() - metrics.descent()) / 2 - 8;
  title.addText(x, y, font, text);
  // The gradient runs from the ascent line down to the baseline, so it follows the title wherever
  // that is placed.
  QLinearGradient fill(0, y - metrics.ascent(), 0, y);
  fill.setColorAt(0, QColor(0x2a, 0x5d, 0xb0));
  fill.setColorAt(1, QColor(0x10, 0x24, 0x55));
  painter.setPen(QPen(QColor(0xe8, 0xc0, 0x40), 1.5));
  painter.setBrush(fill);
  painter.drawPath(title);

  QFont small = ArtFont(picture, QStringLiteral("DejaVu Sans"));
  small.setPixelSize(12);
  painter.setFont(small);
  // The pen still holds the title's outline colour. The subtitle lies on the window's background,
  // so it takes the palette's text colour.
  painter.setPen(picture.palette().color(QPalette::WindowText));
  painter.drawText(QRect(0, y + 6, picture.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("DOS games for the GP2X DosBox"));
}

void PaintLogo(QPainter& painter, const QWidget& picture) {
  // A one-pixel pen straddles its path. Moved in by half a pixel, the outline of a picture 100
  // wide covers 0 to 1 and 99 to 100, where on the bare edge half of it would be clipped.
  const QRectF box = QRectF(picture.rect()).adjusted(.5, .5, -.5, -.5);
  QLinearGradient fill(0, 0, 0, picture.height());
  fill.setColorAt(0, QColor(0x30, 0x30, 0x38));
  fill.setColorAt(1, QColor(0x08, 0x08, 0x10));
  painter.setPen(QPen(QColor(0xe8, 0xc0, 0x40), 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 6, 6);
  QFont font = ArtFont(picture, QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(16);
  font.setBold(true);
  painter.setFont(font);
  // Text is drawn with the pen, which until here is the border's.
  painter.setPen(QColor(0xc0, 0xc0, 0xc0));
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("C:\\> GP2X_"));
}

}  // namespace orvandel::ui
