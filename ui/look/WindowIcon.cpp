// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/WindowIcon.h"

#include <QImage>
#include <QPixmap>

#include "ui/look/DeferredIcon.h"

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

}  // namespace

// Made into pixmaps when a platform first asks for a picture of it: the offscreen platform
// never does, and Wayland only asks whether there is one.
QIcon WindowIcon() {
  return DeferredIcon([] {
    QIcon icon;
    for (const IconPixels& size : kIconPixels) {
      icon.addPixmap(QPixmap::fromImage(
          QImage(size.bits, size.width, size.height, size.bytesPerLine, size.format)));
    }
    return icon;
  });
}

}  // namespace orvandel::ui
