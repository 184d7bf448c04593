// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/Notes.h"

#include <array>

namespace orvandel {

std::string NoteText(const Note& note) {
  std::string text = note.file;
  if (note.line > 0) text += ", line " + std::to_string(note.line);
  if (!text.empty()) text += ": ";
  return text + note.text;
}

std::string NotesText(const std::vector<Note>& notes) {
  std::string text;
  for (const auto& note : notes) text += NoteText(note) + "\n";
  return text;
}

std::string_view PadButtonName(PadButton button) {
  // Indexed by the enumerator's value, so the order here must follow PadButton's.
  constexpr std::array<std::string_view, kPadButtonCount> kNames{
      "U", "L", "D", "R", "L1", "R1", "A", "Y", "B", "X", "Select", "Start", "+", "-"};
  return kNames[static_cast<std::size_t>(button)];
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  std::string shown;
  for (char c : text.substr(0, kLongest)) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20 and turn into "?".
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  // 60 bytes stay whole; 61 show as 60 and the dots.
  if (text.size() > kLongest) shown += "...";
  return shown;
}

}  // namespace orvandel
