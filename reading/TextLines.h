// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "output/GameConfigSave.h"
#include "platform/AsciiCase.h"
#include "reading/Notes.h"

namespace orvandel {

// One line of a file: its number from 1 and its text without the LF, nor the CR of a CRLF.
struct TextLine {
  int number;
  std::string_view text;
  bool crlf;
};

// The lines of a file's bytes one by one, a last line without LF included. A line holding a NUL
// byte is left out with a note (nothing past a NUL reaches a window's text), unless the reader
// keeps such lines, to read them as DOSBox does.
class LineReader {
 public:
  enum class Nul { Skip, Keep };
  LineReader(std::string_view bytes, FileNotes& notes, Nul nul = Nul::Skip)
      : bytes_(bytes),
        notes_(notes),
        anyNul_(nul == Nul::Skip && bytes.find('\0') != std::string_view::npos) {}
  bool Next(TextLine& line);
  // Whether a line was left out for a NUL byte.
  bool SkippedAny() const { return skippedAny_; }

 private:
  std::string_view bytes_;
  FileNotes& notes_;
  bool anyNul_;  // looked for once, not on every line
  std::size_t at_ = 0;
  int number_ = 0;
  bool skippedAny_ = false;
};

// A line or value as DOSBox's configuration reader trims it.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsConfigBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsConfigBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace orvandel
