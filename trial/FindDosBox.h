// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace orvandel {

// The environment variable that names the DOSBox program to try games with.
inline constexpr const char* kDosBoxVariable = "ORVANDEL_DOSBOX";

// The DOSBox program by absolute path: the one ORVANDEL_DOSBOX names (a path, or a name looked
// up on PATH), else "dosbox" on PATH. Raises TryRefused when there is none.
std::string FindDosBox();

}  // namespace orvandel
