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

  // The main window shows a dozen text fields of a few sizes and six alike check boxes, each
  // drawn with antialiased curves: each look is drawn once and copied.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace orvandel::ui
