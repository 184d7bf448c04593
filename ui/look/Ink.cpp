// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/Ink.h"

#include <algorithm>
#include <cmath>

namespace orvandel::ui {

namespace {

// Picks a line colour by mixing background and text colour in small steps until the contrast
// suffices. LineInk makes the mixes, and Contrast judges each by its Luminance, which weighs
// channels that Linear has first freed of the sRGB curve.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
         0.0722 * Linear(colour.blueF());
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
