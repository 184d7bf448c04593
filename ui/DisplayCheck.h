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

// The same line where every display Qt would try turned it away after the check found it
// there (a server that died, reset or was full meanwhile).
std::string UnreachableDisplay(const std::string& platformOption, const std::string& displayOption);

// Why DOSBox 0.74, whose SDL 1.2 draws on X (or on a driver SDL_VIDEODRIVER names), would
// open no window: a Wayland session without DISPLAY. Nothing when it would find one.
std::string MissingDosBoxDisplay();

}  // namespace orvandel::ui
