// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SpeedButton.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>

#include "ui/look/Shading.h"

namespace orvandel::ui {

namespace {

// Captions laid out once per text and font for the whole run: every keyboard window is new,
// its hundred captions are not.
const QStaticText& LaidOut(const QString& text, const QFont& font) {
  // Entries stay until the program ends. A later insertion may move them, so the returned
  // reference is for immediate use.
  static QHash<QFont, QHash<QString, QStaticText>> cache;
  QHash<QString, QStaticText>& captions = cache[font];
  auto found = captions.find(text);
  if (found == captions.end()) {
    QStaticText caption(text);
    caption.setTextFormat(Qt::PlainText);
    caption.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the caption out in the button's font now; otherwise size() would measure it in the
    // default font.
    caption.prepare(QTransform(), font);
    found = captions.insert(text, caption);
  }
  return *found;
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Qt then skips erasing the background, so the face must cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const bool down = isDown();
  DrawButtonFace(painter, rect(), colours, down);

  if (text().isEmpty()) return;
  const QStaticText& caption = LaidOut(text(), font());
  const QSizeF size = caption.size();
  // A caption taller than the button starts above it: 15 pixels in 9 gives -3, cutting both ends
  // equally.
  QPoint at(qRound((width() - size.width()) / 2), qRound((height() - size.height()) / 2));
  if (down) at += QPoint(1, 1);
  painter.setPen(
      colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawStaticText(at, caption);
}

}  // namespace orvandel::ui
