// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ShellWords.h"

#include <algorithm>

namespace orvandel {

// Tests text against a fixed set of ASCII letters, digits and marks, and separately wraps text in
// single quotes for the shell.
bool IsPlainShellWord(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./,+@%:=-").find(c) != std::string_view::npos;
  });
}

std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Single quotes allow no escape inside, so it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace orvandel
