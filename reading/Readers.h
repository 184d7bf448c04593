// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/GameSettings.h"
#include "reading/Notes.h"

// The three files' readers, each from a file's bytes; LoadGameConfig puts them together.
namespace orvandel::reading {

inline constexpr std::size_t kLargestFile = 1024 * 1024;
inline constexpr std::size_t kLargestScript = 64 * 1024;

// dosbox.conf's mount line and its folder below the card root, where it names one.
struct MountLine {
  int line;
  std::optional<std::string> below;
};

// Takes the lists, the six flags and Game Executable into settings; gives the mount line.
std::optional<MountLine> ReadEmulatorConfig(std::string_view bytes, GameSettings& settings,
                                            FileNotes& notes);

// A name a launch script is usually saved under: the handheld menu's ".gpe" (or ".gpu"), ".sh",
// or no suffix at all; a large game's own files mostly have one of DOS's.
bool ScriptLikeName(std::string_view name);

// Whether a file's first bytes start the first line of a launch script.
bool StartsLikeLaunchScript(std::string_view head);

struct LaunchScript {
  std::string name;
  std::int64_t modified = 0;
  // Both directories, or neither where the script's lines cannot be read.
  std::optional<std::string> dosBoxDir;
  std::optional<std::string> gameDir;
  std::vector<Note> notes;

  // The game's folder below the card root, as the mount line gives it.
  std::optional<std::string> Below() const;
};

// A launch script, or nothing for a file that is not one.
std::optional<LaunchScript> ReadLaunchScript(const std::string& name, std::string_view bytes);

// Takes the ten bindings into settings and checks the four fixed ones.
void ReadMapperFile(std::string_view bytes, GameSettings& settings, FileNotes& notes);

}  // namespace orvandel::reading
