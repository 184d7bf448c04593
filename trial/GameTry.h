// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "model/GameSettings.h"
#include "platform/Descriptor.h"
#include "trial/TryErrors.h"

namespace orvandel {

// How a try ended.
struct TryOutcome {
  bool ok = false;      // DOSBox ran and exited with 0
  std::string message;  // otherwise what happened on its first line, DOSBox's last lines after
};

// A try of the game on this computer: the settings written into a private folder and DOSBox
// started on them as a process of its own. A watcher process runs DOSBox, waits for it,
// removes the folder and reports through a pipe; it is in a process group of its own and outlives
// this program, so DOSBox keeps running and its folder still goes when the program is closed.
class GameTry {
 public:
  GameTry() = default;
  // Leaves a running DOSBox running.
  ~GameTry();
  GameTry(const GameTry&) = delete;
  GameTry& operator=(const GameTry&) = delete;

  // Checks the settings and the save folder, writes the files and starts DOSBox, without
  // waiting for it; gives the descriptor that becomes readable when the outcome is in. Raises
  // TryRefused (a try runs already, or a check fails; nothing written), InvalidSettings,
  // OutputError or TryError, and then no folder is left behind.
  int Start(const GameSettings& settings, const std::string& saveFolder);

  // From Start until the outcome is collected.
  bool Running() const { return static_cast<bool>(report_); }
  // The descriptor to watch while running, else -1.
  int Descriptor() const { return report_.get(); }
  // Reads what the watcher has sent without blocking: the outcome once DOSBox has ended and
  // the folder is gone, nothing before.
  std::optional<TryOutcome> Collect();
  // Blocks until the outcome is in.
  TryOutcome Wait();

  // The running try's folder, empty when none runs.
  const std::string& Folder() const { return folder_; }

 private:
  TryOutcome Outcome() const;

  platform::Descriptor report_;
  pid_t watcher_ = -1;
  std::string folder_;
  std::string dosBox_;
  std::string saveFolder_;
  std::string received_;
};

}  // namespace orvandel
