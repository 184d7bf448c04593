// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputError.h"

namespace orvandel {

std::string OutputMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

std::string OutputError::Explanation() const {
  if (path_.empty()) return reason_;
  return "While writing " + path_ + (reason_.empty() ? "" : ": " + reason_);
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned bytes, so a message ending in a non-ASCII byte gets its stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace orvandel
