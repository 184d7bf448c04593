// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/GameSettings.h"
#include "output/TextOutputFile.h"

namespace orvandel {

inline constexpr const char* kCardRoot = "/mnt/sd/";
inline constexpr const char* kEmulatorConfigName = "dosbox.conf";
inline constexpr const char* kMapperFileName = "mapper.txt";

// The two places dosbox.conf names: the folder mounted as C: and the mapper file. On the card
// they are the game directory and mapper.txt beside the configuration; a try on this computer
// points them elsewhere.
struct FilePlaces {
  std::string gameFolder;
  std::string mapperFile;
};
FilePlaces CardPlaces(const GameSettings& settings);

// A pad button and the key code under which the handheld's emulator reports it; mapper.txt
// has one line per row, in this order.
struct MapperInput {
  PadButton button;
  int code;
};
const std::array<MapperInput, kPadButtonCount>& MapperInputs();

// The lines of each file, without their LF.
std::vector<std::string> EmulatorConfigLines(const GameSettings& settings);
std::vector<std::string> EmulatorConfigLines(const GameSettings& settings,
                                             const FilePlaces& places);
std::vector<std::string> LaunchScriptLines(const GameSettings& settings);
std::vector<std::string> MapperLines(const GameSettings& settings);

void WriteEmulatorConfig(TextOutputFile& file, const GameSettings& settings);
void WriteEmulatorConfig(TextOutputFile& file, const GameSettings& settings,
                         const FilePlaces& places);
void WriteLaunchScript(TextOutputFile& file, const GameSettings& settings);
void WriteMapperFile(TextOutputFile& file, const GameSettings& settings);

}  // namespace orvandel
