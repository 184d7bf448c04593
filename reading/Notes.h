// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/GameSettings.h"

namespace orvandel {

// Something an open did not take from a file, or took with a change.
struct Note {
  std::string file;  // empty for the folder as a whole
  int line = 0;      // from 1; 0 for the file as a whole
  std::string text;
};

// "dosbox.conf, line 11: cycles=3000 is not one of CPU Cycles' values; nothing picked"
std::string NoteText(const Note& note);
// Each note's text on a line of its own.
std::string NotesText(const std::vector<Note>& notes);

// The labels of the window's controls, as the notes name them.
inline constexpr std::string_view kGameNameLabel = "Game Name";
inline constexpr std::string_view kDosBoxDirLabel = "DosBox Directory";
inline constexpr std::string_view kGameDirLabel = "Game Directory";
inline constexpr std::string_view kGameExeLabel = "Game Executable";
inline constexpr std::string_view kCyclesListLabel = "CPU Cycles";
inline constexpr std::string_view kRamListLabel = "Amount of RAM";
// A pad button as the main window captions it: "L1", "+".
std::string_view PadButtonName(PadButton button);

// Collects the notes of one file.
class FileNotes {
 public:
  FileNotes(std::vector<Note>& notes, std::string file) : notes_(notes), file_(std::move(file)) {}
  void Add(int line, std::string text) { notes_.push_back({file_, line, std::move(text)}); }

 private:
  std::vector<Note>& notes_;
  std::string file_;
};

// A text from a file as a note quotes it: at most a short line, control characters as "?", so
// that a note is always one line of reasonable length.
std::string Quoted(std::string_view text);

}  // namespace orvandel
