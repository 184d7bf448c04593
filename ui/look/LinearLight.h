// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace orvandel::ui {

// A colour channel's share of light, its sRGB coding undone (0 to 1 both ways).
inline double LinearLight(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace orvandel::ui
