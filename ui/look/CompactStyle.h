// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace orvandel::ui {

// The platform's style, with the tighter check boxes of the fixed layout: a 41 pixel wide
// "XMS" box must show its whole caption.
class CompactStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;

  // A menu bar asks for its overflow button's icon as it is made, which looks the icon up in
  // the desktop's icon theme, though the button shows only when the menus do not fit: the
  // icon is looked up when first drawn.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override;

  // The main window shows a dozen text fields of a few sizes and six alike check boxes, each
  // drawn with antialiased curves: each look is drawn once and copied.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

 private:
  // The platform's look of element, with the outline of read-only fields in the line ink.
  void DrawLook(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                const QWidget* widget) const;
};

}  // namespace orvandel::ui
