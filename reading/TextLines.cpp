// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/TextLines.h"

namespace orvandel {

// Cuts the next line out of the bytes as a view and counts each line, even one it skips, so later
// numbers still match the file.
bool LineReader::Next(TextLine& line) {
  while (at_ < bytes_.size()) {
    auto end = bytes_.find('\n', at_);
    if (end == std::string_view::npos) end = bytes_.size();
    std::string_view text = bytes_.substr(at_, end - at_);
    // Past the end after a last line without LF, which ends the loop.
    at_ = end + 1;
    ++number_;
    const bool crlf = !text.empty() && text.back() == '\r';
    if (crlf) text.remove_suffix(1);
    if (anyNul_ && text.find('\0') != std::string_view::npos) {
      notes_.Add(number_, "the line holds a NUL byte; skipped");
      skippedAny_ = true;
      continue;
    }
    line = {number_, text, crlf};
    return true;
  }
  return false;
}

}  // namespace orvandel
