// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "model/GameSettings.h"

namespace orvandel {

// The mapper file of a try: the save's lines for the pad, then DOSBox's own binds of every key
// that does not stand for a pad button, so that the rest of the keyboard types as usual.
std::vector<std::string> TryMapperLines(const GameSettings& settings);

}  // namespace orvandel
