// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "output/BatchCommand.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "output/OutputError.h"
#include "output/Replacement.h"
#include "platform/AsciiCase.h"

namespace orvandel {

namespace {

constexpr const char* kNoLineBreak = "must not contain a line break or a NUL character";

void RefuseLineBreak(Field field, const std::string& text) {
  if (!FitsOneLine(text)) throw InvalidSettings(field, kNoLineBreak);
}

// The mount line quotes the path with double quotes and has no way to carry one inside.
void RefuseDoubleQuote(Field field, const std::string& text) {
  if (text.find('"') != std::string::npos) {
    throw InvalidSettings(field, "must not contain a double quote character");
  }
}

// The script belongs beside dosbox.conf and mapper.txt, under a name of its own; the card is
// FAT, where case does not tell names apart.
void RefuseScriptName(const std::string& name) {
  if (name.find('/') != std::string::npos || name == "." || name == "..") {
    throw InvalidSettings(Field::GameName,
                          "must be a file name without \"/\" and not \".\" or \"..\": the "
                          "launch script is saved beside dosbox.conf");
  }
  // An earlier save's folder is read without such files: they are saves in progress.
  if (IsTemporaryName(name)) {
    throw InvalidSettings(Field::GameName,
                          "must not be a name like " + std::string(kTemporaryPrefix) +
                              "XXXXXX: the save writes its files under such names");
  }
  for (const char* taken : {kEmulatorConfigName, kMapperFileName}) {
    if (SameIgnoringAsciiCase(name, taken)) {
      throw InvalidSettings(Field::GameName, std::string("must not be ") + taken +
                                                 ": the launch script would replace that file");
    }
  }
}

// Both directories are joined below the card root as typed: "/mnt/sd/dosbox" would come out
// as /mnt/sd//mnt/sd/dosbox.
void RefuseLeadingSlash(Field field, const std::string& text, std::string_view relativeTo,
                        std::string_view example) {
  if (!text.empty() && text.front() == '/') {
    throw InvalidSettings(field, "must not start with \"/\": it is a folder " +
                                     std::string(relativeTo) +
                                     ", written relative to it, such as " + std::string(example));
  }
}

// dosbox.conf carries the game's command as a line of its own, which DOSBox's configuration
// reader would skip or take as a section header.
void RefuseGameLine(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsConfigBlank);
  if (first != text.end() && (*first == '#' || *first == '%' || *first == '[')) {
    throw InvalidSettings(Field::GameExe,
                          "must not start with \"#\", \"%\" or \"[\": DOSBox's configuration "
                          "reader skips a line that starts with \"#\" or \"%\" and takes one "
                          "that starts with \"[\" as a section");
  }
  // DOSBox's shell takes the line after "c:" as its own command, which starts no game.
  if (first != text.end() && ReadBatchLine(text).action != BatchAction::Other) {
    throw InvalidSettings(Field::GameExe,
                          "must start the game: DOSBox takes a label, a drive letter and a colon, "
                          "rem, echo, cls, set, cd, chdir, mount or exit as its own command");
  }
}

}  // namespace

bool FitsOneLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

namespace {

// DOSBox 0.74 would not start on the card with these: it aborts on a long mount path and stops
// on an [autoexec] that overflows its batch.
void RefuseWhatDosBoxStopsOn(const GameSettings& s) {
  const FilePlaces places = CardPlaces(s);
  const std::vector<std::string> lines = EmulatorConfigLines(s, places);
  const auto autoexec = std::find(lines.begin(), lines.end(), "[autoexec]");
  // The path as DOS reads it, its doubled % signs single again.
  const std::size_t path = places.gameFolder.size();
  if (path > kLongestMountedPath) {
    // The field that alone makes it too long, or else the second.
    const bool dosBoxDir =
        std::string_view(kCardRoot).size() + s.DosBoxDir.size() + 1 > kLongestMountedPath;
    throw InvalidSettings(
        dosBoxDir ? Field::DosBoxDir : Field::GameDir,
        "makes the folder on the SD card " + std::to_string(path) + " bytes long with the " +
            std::string(dosBoxDir ? "Game Directory" : "DosBox Directory") +
            ": DOSBox mounts a path of at most " + std::to_string(kLongestMountedPath) + " bytes");
  }
  std::size_t bytes = 0;
  for (auto line = autoexec + 1; line != lines.end(); ++line) {
    const auto first = std::find_if_not(line->begin(), line->end(), IsConfigBlank);
    const auto last = std::find_if_not(line->rbegin(), line->rend(), IsConfigBlank).base();
    if (first < last) bytes += static_cast<std::size_t>(last - first) + 1;
  }
  if (bytes > kLargestAutoexec) {
    throw InvalidSettings(Field::GameExe,
                          "is too long: DOSBox 0.74 runs an [autoexec] of at most " +
                              std::to_string(kLargestAutoexec) + " bytes");
  }
}

}  // namespace

void CheckSettings(const GameSettings& s) {
  RefuseLineBreak(Field::GameName, s.GameName);
  RefuseLineBreak(Field::DosBoxDir, s.DosBoxDir);
  RefuseLineBreak(Field::GameDir, s.GameDir);
  RefuseLineBreak(Field::GameExe, s.GameExe);
  RefuseGameLine(s.GameExe);
  RefuseDoubleQuote(Field::DosBoxDir, s.DosBoxDir);
  RefuseDoubleQuote(Field::GameDir, s.GameDir);
  RefuseScriptName(s.GameName);
  RefuseLeadingSlash(Field::DosBoxDir, s.DosBoxDir, "on the SD card", "dosbox");
  RefuseLeadingSlash(Field::GameDir, s.GameDir, "in the DosBox Directory", "games/keen");
  for (const auto& info : PadButtons()) {
    if (!FitsOneLine(s.Binding(info.button))) throw InvalidSettings(info.button, kNoLineBreak);
  }
  RefuseWhatDosBoxStopsOn(s);
}

void WriteGameFiles(const GameSettings& settings, const FilePlaces& places, TextOutputFile& file) {
  CheckSettings(settings);
  // The first file's own Open checks its name before anything is written.
  file.RefuseForeignLinks({settings.GameName, kMapperFileName});
  std::vector<std::string> saved;
  // Each file under the name the user knows it by.
  const auto stage = [&](std::string name, auto write) {
    try {
      write();
    } catch (OutputError& e) {
      e.NoteSaved(std::move(saved), std::move(name));
      throw;
    }
    saved.push_back(std::move(name));
  };
  stage(kEmulatorConfigName, [&] { WriteEmulatorConfig(file, settings, places); });
  stage(settings.GameName.empty() ? "the launch script" : settings.GameName,
        [&] { WriteLaunchScript(file, settings); });
  stage(kMapperFileName, [&] { WriteMapperFile(file, settings); });
}

void GameConfigSave::Save(const GameSettings& settings) {
  TextOutputFile file(&run_);
  WriteGameFiles(settings, CardPlaces(settings), file);
  if (auto mhz = orvandel::OverclockMhz(settings.OverclockChoice)) overclockMhz_ = std::move(*mhz);
}

}  // namespace orvandel
