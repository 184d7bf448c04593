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

// [sdl]'s last mapperfile= line: the file DOSBox's mapper opens, up to a NUL as DOSBox opens it.
struct MapperFileLine {
  int line;
  std::string name;
};

struct EmulatorConfigRead {
  std::optional<MountLine> mount;
  std::optional<MapperFileLine> mapperFile;
};

// Takes the lists, the six flags and Game Executable into settings; gives the mount line and
// the mapper file.
EmulatorConfigRead ReadEmulatorConfig(std::string_view bytes, GameSettings& settings,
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
// Whether DOSBox, started in the game's folder, loads that folder's mapper.txt by this name.
bool NamesFoldersMapper(std::string_view name, const GameSettings& settings);
// The ten bindings DOSBox's mapper makes without a mapper file.
void TakeDefaultBindings(GameSettings& settings);

}  // namespace orvandel::reading
