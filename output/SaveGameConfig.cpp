/*
 * Checks one game's settings and then has them written as an emulator configuration, a launch
 * script and a mapper file, in that order, all through one TextOutputFile. CheckSettings comes
 * first and throws InvalidSettings, so text that would break a line or a quoted path stops the
 * save before the first writer is called.
 */
#include "output/GameFiles.h"
#include "output/OutputError.h"

namespace orvandel {

namespace {

bool HasLineBreak(const std::string& text) {
  // The length 3 keeps the NUL in the set; without it the view would end there.
  return text.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos;
}

void RefuseLineBreak(std::string_view label, const std::string& text) {
  if (HasLineBreak(text)) {
    throw InvalidSettings(std::string(label) + " must not contain a line break or a NUL character");
  }
}

// The mount line quotes the path with double quotes and has no way to carry one inside.
void RefuseDoubleQuote(std::string_view label, const std::string& text) {
  if (text.find('"') != std::string::npos) {
    throw InvalidSettings(std::string(label) + " must not contain a double quote character");
  }
}

}  // namespace

void CheckSettings(const GameSettings& s) {
  RefuseLineBreak(kGameNameLabel, s.GameName);
  RefuseLineBreak(kDosBoxDirLabel, s.DosBoxDir);
  RefuseLineBreak(kGameDirLabel, s.GameDir);
  RefuseLineBreak(kGameExeLabel, s.GameExe);
  RefuseDoubleQuote(kDosBoxDirLabel, s.DosBoxDir);
  RefuseDoubleQuote(kGameDirLabel, s.GameDir);
  for (const auto& info : PadButtons()) {
    RefuseLineBreak(std::string(info.caption) + " key", s.Binding(info.button));
  }
}

void GameConfigSave::SaveGameConfig(const GameSettings& settings) {
  CheckSettings(settings);
  TextOutputFile file;
  WriteEmulatorConfig(file, settings);
  WriteLaunchScript(file, settings);
  WriteMapperFile(file, settings);
  // Reached only once all three writers have returned; with no value the earlier overclockMhz_
  // stays.
  if (auto mhz = orvandel::OverclockMhz(settings.OverclockChoice)) overclockMhz_ = std::move(*mhz);
}

}  // namespace orvandel
