// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "model/GameSettings.h"
#include "trial/TryErrors.h"

namespace orvandel {

// What a try runs, every part checked.
struct TryPlan {
  std::string dosBox;      // the program, by absolute path
  std::string saveFolder;  // the folder mounted as C:, absolute, links resolved
};

// The checks before a try, in the order the user would mend them: DOSBox, the save folder,
// the checks of Save, then the Game Executable as DOS would find it in the save folder.
// Raises TryRefused, or InvalidSettings naming the field as Save does; reads, never writes.
TryPlan PlanTry(const GameSettings& settings, const std::string& saveFolder);

}  // namespace orvandel
