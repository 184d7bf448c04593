// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/GameSettings.h"
#include "output/GameFileWriters.h"
#include "output/Replacement.h"
#include "output/TextOutputFile.h"

namespace orvandel {

// Raises InvalidSettings for a text that the files cannot carry as typed.
void CheckSettings(const GameSettings& settings);
// A text that a line of the files, and a window's field, can hold: no CR, LF or NUL.
bool FitsOneLine(std::string_view text);
// The blanks DOSBox's configuration reader trims from each line: space, tab, CR, LF and form
// feed; a vertical tab is not one.
inline bool IsConfigBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Checks the settings and the names, then writes dosbox.conf (naming the given places), the
// launch script and mapper.txt through file, in that order, stopping at the first OutputError.
void WriteGameFiles(const GameSettings& settings, const FilePlaces& places, TextOutputFile& file);

// The save behind "Save Game Config". It outlives one save: the overclock clock of the last
// successful save with a pick is kept until a later one picks another, and its saves are one
// run (ReplaceRun) that asks the process's ids once and cleans each folder once.
class GameConfigSave {
 public:
  // Writes dosbox.conf, the launch script and mapper.txt in that order, stopping at the first
  // OutputError; refuses unwritable settings before any file is opened.
  void Save(const GameSettings& settings);
  const std::optional<std::string>& OverclockMhz() const { return overclockMhz_; }
  // What an opening of the folder listed: its first save here then lists it no more.
  void Listed(ListedTemporaries listing) { run_.Listed(std::move(listing)); }

 private:
  std::optional<std::string> overclockMhz_;
  ReplaceRun run_;
};

}  // namespace orvandel
