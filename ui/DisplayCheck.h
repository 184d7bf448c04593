// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace orvandel::ui {

// Why Qt would find no display to open a window on, as the text of one line, or nothing when
// it would find one. The platforms are those Qt tries, in its order: the -platform option,
// else QT_QPA_PLATFORM, else Wayland (where WAYLAND_DISPLAY is set or the session is Wayland's)
// and then X. An X or Wayland display counts when its socket is there (and, for a remote X
// display, takes a connection); any other platform (offscreen, vnc ...) needs none. Needs no
// application object.
std::string MissingDisplay(const std::string& platformOption, const std::string& displayOption);

}  // namespace orvandel::ui
