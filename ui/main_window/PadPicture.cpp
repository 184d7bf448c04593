// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/PadPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/main_window/MainWindowLayout.h"

namespace orvandel::ui {

namespace {

// A pad button's outline in the drawing: its place with a 2 pixel margin.
QRect Outline(const QRect& button) { return button.adjusted(-2, -2, 2, 2); }

void PaintPad(QPainter& painter, const QWidget& picture) {
  const QPoint origin = picture.pos();  // the pad table is in page coordinates
  const QColor ink = picture.palette().color(QPalette::Dark);

  // The handheld's body.
  painter.setPen(QPen(ink, 1.5));
  painter.drawRoundedRect(QRectF(picture.rect()).adjusted(14.5, 1.5, -14.5, -1.5), 18, 18);

  painter.setPen(QPen(ink, 1));
  for (const PadControl& pad : PadControls()) {
    painter.drawRoundedRect(
        QRectF(Outline(pad.buttonPlace).translated(-origin)).adjusted(.5, .5, -.5, -.5), 3, 3);
  }
  painter.setPen(QPen(ink, 1, Qt::DotLine));
  for (const QPolygonF& line : PadLeaderLines()) painter.drawPolyline(line.translated(-origin));
}

// The artwork's own faces, shaped in full: the captions' font skips shaping, which these
// would inherit otherwise.
QFont ArtFont(const QWidget& picture, const QString& family) {
  QFont font = picture.font();
  font.setFamily(family);
  font.setStyleStrategy(QFont::PreferDefault);
  return font;
}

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
  const int y = visible.top() + (visible.height() + metrics.ascent() - metrics.descent()) / 2 - 8;
  title.addText(x, y, font, text);
  QLinearGradient fill(0, y - metrics.ascent(), 0, y);
  fill.setColorAt(0, QColor(0x2a, 0x5d, 0xb0));
  fill.setColorAt(1, QColor(0x10, 0x24, 0x55));
  painter.setPen(QPen(QColor(0xe8, 0xc0, 0x40), 1.5));
  painter.setBrush(fill);
  painter.drawPath(title);

  QFont small = ArtFont(picture, QStringLiteral("DejaVu Sans"));
  small.setPixelSize(12);
  painter.setFont(small);
  painter.setPen(picture.palette().color(QPalette::WindowText));
  painter.drawText(QRect(0, y + 6, picture.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("DOS games for the GP2X DosBox"));
}

void PaintLogo(QPainter& painter, const QWidget& picture) {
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
  painter.setPen(QColor(0xc0, 0xc0, 0xc0));
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("C:\\> GP2X_"));
}

using Paint = void (*)(QPainter&, const QWidget&);

// A picture drawn by one of the functions above. Transparent: what is not drawn shows the
// page through, and clicks go to what lies beneath.
class Picture : public QWidget {
 public:
  Picture(Paint paint, QWidget* parent) : QWidget(parent), paint_(paint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, *this);
  }

 private:
  Paint paint_;
};

constexpr std::pair<const char*, Paint> kPictures[] = {
    {"Image1", PaintPad},
    {"Image2", PaintBanner},
    {"Image3", PaintLogo},
};

}  // namespace

std::vector<QPolygonF> PadLeaderLines() {
  std::vector<QPolygonF> lines;
  for (const PadControl& pad : PadControls()) {
    const QRect button = Outline(pad.buttonPlace);
    const QRectF field(pad.fieldPlace);
    // From the button's side that faces the field to the field's facing side, level with the
    // field's middle where the button's side reaches it, else as near to that as the side
    // goes: the lines of buttons stacked beside each other's fields must not meet.
    const bool fieldLeft = field.center().x() < button.center().x();
    const QPointF to(fieldLeft ? field.right() : field.left(), field.center().y());
    const qreal fromY = std::clamp(to.y(), button.top() + 3.5, button.bottom() - 2.5);
    const QPointF from(fieldLeft ? button.left() : button.right() + 1, fromY);
    if (from.y() == to.y()) {
      lines.push_back(QPolygonF{from, to});
      continue;
    }
    const qreal kneeX = fieldLeft ? to.x() + 6 : to.x() - 6;
    const qreal middle = (from.x() + kneeX) / 2;
    lines.push_back(QPolygonF{from, {middle, from.y()}, {middle, to.y()}, to});
  }
  return lines;
}

QWidget* CreatePicture(const char* name, QWidget* parent) {
  for (const auto& [pictureName, paint] : kPictures) {
    if (std::strcmp(name, pictureName) == 0) return new Picture(paint, parent);
  }
  return nullptr;
}

}  // namespace orvandel::ui
