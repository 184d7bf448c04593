// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/Ink.h"

#include <algorithm>

#include "ui/look/LinearLight.h"

namespace orvandel::ui {

namespace {

// LinearLight of each 8-bit channel value, written by make_linear_table at build time: the
// maths library's pow, which nothing else calls at start, would be paged in for it.
#include "LinearLightTable.inc"

// A plain RGB colour's 8-bit channel is in the table: the value pow gives for its redF() and
// the like. Any other goes to pow.
double Linear(const QColor& colour, quint16 (QRgba64::*channel16)() const,
              float (QColor::*channel)() const) {
  // Equal only when the colour is already plain RGB: a conversion changes any other kind.
  if (colour.convertTo(QColor::Rgb) == colour) {
    if (const quint16 value = (colour.rgba64().*channel16)(); value % 257 == 0) {
      return kLinearLight[value / 257];
    }
  }
  return LinearLight((colour.*channel)());
}

double Luminance(const QColor& colour) {
  return 0.2126 * Linear(colour, &QRgba64::red, &QColor::redF) +
         0.7152 * Linear(colour, &QRgba64::green, &QColor::greenF) +
         0.0722 * Linear(colour, &QRgba64::blue, &QColor::blueF);
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

QColor LineInk(const QPalette& colours) {
  const QColor ground = colours.color(QPalette::Window);
  const QColor text = colours.color(QPalette::WindowText);
  constexpr int kSteps = 64;
  for (int step = 1; step < kSteps; ++step) {
    // For black text on white, step 26 gives grey 152 at about 2.9:1 and step 27 gives 148 at
    // about 3.03:1, which is returned.
    const auto mix = [&](int from, int to) { return from + (to - from) * step / kSteps; };
    const QColor ink(mix(ground.red(), text.red()), mix(ground.green(), text.green()),
                     mix(ground.blue(), text.blue()));
    if (Contrast(ink, ground) >= 3) return ink;
  }
  return text;
}

}  // namespace orvandel::ui
