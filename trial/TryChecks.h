// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

#include "model/GameSettings.h"

namespace orvandel {

// A try that cannot start as asked, in one message; nothing was written.
class TryRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The environment variable that names the DOSBox program to try games with.
inline constexpr const char* kDosBoxVariable = "ORVANDEL_DOSBOX";

// The DOSBox program by absolute path: the one ORVANDEL_DOSBOX names (a path, or a name looked
// up on PATH), else "dosbox" on PATH. Raises TryRefused when there is none.
std::string FindDosBox();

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
