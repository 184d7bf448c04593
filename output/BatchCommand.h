// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace orvandel {

// DOSBox 0.74 aborts at start on a mount path longer than this, which overflows its buffer.
inline constexpr std::size_t kLongestMountedPath = 238;
// DOSBox 0.74 stops at start ("Autoexec.bat file overflow") on an [autoexec] whose lines, each
// trimmed and ended by LF, blank, "#" and "%" lines left out, hold more bytes than this.
inline constexpr std::size_t kLargestAutoexec = 4011;

// What a line of [autoexec] does as DOSBox 0.74's shell runs it, as far as the game's line and
// folder depend on it. Save refuses a Game Executable that would be read as anything but Other:
// the line after "c:" would then not start the game.
enum class BatchAction {
  Other,        // a program or any other command
  Nothing,      // blank, a label or "::", rem, echo, cls, set
  DriveSwitch,  // "c:", "@C:\", "c: rem x": drive holds the letter
  ChangeDir,    // cd or chdir: rest holds its path
  Mount,        // rest holds its words
  Exit,
};

struct BatchLine {
  BatchAction action = BatchAction::Other;
  char drive = 0;         // for DriveSwitch, in capitals
  std::string_view rest;  // what follows the command's name, trimmed
};

// The line without its CRs, which DOSBox's batch reader drops wherever they stand.
BatchLine ReadBatchLine(std::string_view text);

}  // namespace orvandel
