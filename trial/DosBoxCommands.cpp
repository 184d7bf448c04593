// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/DosBoxCommands.h"

#include <algorithm>
#include <array>

#include "platform/AsciiCase.h"

namespace orvandel {

namespace {

// What "HELP /ALL" lists.
constexpr std::array<std::string_view, 32> kShellCommands = {
    "DIR",      "CHDIR",  "ATTRIB", "CALL", "CD",    "CHOICE", "CLS",   "COPY",
    "DEL",      "DELETE", "ERASE",  "ECHO", "EXIT",  "GOTO",   "HELP",  "IF",
    "LOADHIGH", "LH",     "MKDIR",  "MD",   "PATH",  "PAUSE",  "RMDIR", "RD",
    "REM",      "RENAME", "REN",    "SET",  "SHIFT", "SUBST",  "TYPE",  "VER"};

// What "DIR Z:\" lists.
constexpr std::array<std::string_view, 12> kDriveZPrograms = {
    "COMMAND", "AUTOEXEC", "KEYB", "IMGMOUNT", "BOOT",  "INTRO",
    "RESCAN",  "LOADFIX",  "MEM",  "MOUNT",    "MIXER", "CONFIG"};

template <std::size_t N>
std::optional<std::string_view> Listed(const std::array<std::string_view, N>& names,
                                       std::string_view name) {
  const auto it = std::find_if(names.begin(), names.end(),
                               [&](std::string_view n) { return SameIgnoringAsciiCase(n, name); });
  return it == names.end() ? std::nullopt : std::optional(*it);
}

}  // namespace

std::optional<std::string_view> DosBoxOwnCommand(std::string_view word) {
  // The shell reads the word letter by letter and, at each "." or "\", runs its own command
  // if what it has read so far names one.
  for (std::size_t at = 0; at < word.size(); ++at) {
    if (word[at] != '.' && word[at] != '\\') continue;
    if (auto command = Listed(kShellCommands, word.substr(0, at))) return command;
  }
  if (auto command = Listed(kShellCommands, word)) return command;
  if (word.find_first_of("\\:") != std::string_view::npos) return std::nullopt;
  return Listed(kDriveZPrograms, word.substr(0, word.find('.')));
}

}  // namespace orvandel
