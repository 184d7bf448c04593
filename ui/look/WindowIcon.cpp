// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/WindowIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <optional>

namespace orvandel::ui {

namespace {

// One size of the icon, as Qt's PNG reader decoded it at build time.
struct IconPixels {
  int width;
  int height;
  int bytesPerLine;
  QImage::Format format;
  const unsigned char* bits;
};

#include "WindowIconPixels.inc"

// The icon of the built-in pixels, made into pixmaps when a platform first asks for a picture
// of it: the offscreen platform never does, and Wayland only asks whether there is one.
class BuiltInIconEngine : public QIconEngine {
 public:
  QIconEngine* clone() const override { return new BuiltInIconEngine; }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // At ratio 1 the pixmaps' engine picks and scales as it would for the icon itself.
    return Icon().pixmap(size, 1.0, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Known without making a pixmap: the table is never empty.
  bool isNull() override { return false; }

 private:
  const QIcon& Icon() {
    if (!icon_) {
      icon_.emplace();
      for (const IconPixels& size : kIconPixels) {
        icon_->addPixmap(QPixmap::fromImage(
            QImage(size.bits, size.width, size.height, size.bytesPerLine, size.format)));
      }
    }
    return *icon_;
  }

  std::optional<QIcon> icon_;
};

}  // namespace

QIcon WindowIcon() { return QIcon(new BuiltInIconEngine); }

}  // namespace orvandel::ui
