// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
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

// Raises InvalidSettings for a text that the files cannot carry as typed.
void CheckSettings(const GameSettings& settings);
// A text that a line of the files, and a window's field, can hold: no CR, LF or NUL.
bool FitsOneLine(std::string_view text);
// The blanks DOSBox's configuration reader trims from each line: space, tab, CR, LF and form
// feed; a vertical tab is not one.
inline bool IsConfigBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Checks the settings, then writes dosbox.conf (naming the given places), the launch script
// and mapper.txt into folder (the current directory when empty), in that order, stopping at
// the first OutputError.
void WriteGameFiles(const GameSettings& settings, const FilePlaces& places,
                    const std::string& folder = {});

// The save behind "Save Game Config". It outlives one save: the overclock clock of the last
// successful save with a pick is kept until a later one picks another.
class GameConfigSave {
 public:
  // Writes dosbox.conf, the launch script and mapper.txt in that order, stopping at the first
  // OutputError; refuses unwritable settings before any file is opened.
  void SaveGameConfig(const GameSettings& settings);
  const std::optional<std::string>& OverclockMhz() const { return overclockMhz_; }

 private:
  std::optional<std::string> overclockMhz_;
};

}  // namespace orvandel
