// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

#include "reading/Notes.h"

namespace orvandel {

// One line of a file: its number from 1 and its text without the LF, nor the CR of a CRLF.
struct TextLine {
  int number;
  std::string_view text;
  bool crlf;
};

// The lines of a file's bytes, a last line without LF included. A line holding a NUL byte is
// left out with a note: nothing past a NUL reaches a window's text.
std::vector<TextLine> SplitLines(std::string_view bytes, FileNotes& notes);

// Without the blanks DOSBox trims: spaces, tabs, CR, LF, form and vertical feeds.
std::string_view Trimmed(std::string_view text);
bool IsBlank(char c);

// Equal in ASCII without regard to case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// A text the windows can hold: one line, no NUL.
bool FitsOneLine(std::string_view text);

}  // namespace orvandel
