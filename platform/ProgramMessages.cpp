// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramMessages.h"

#include <algorithm>

namespace orvandel::platform {

void SayLines(std::FILE* to, const std::string& text) {
  std::size_t at = 0;
  // With <= an empty text still prints one line, and "a\n" prints "a" and then an empty line.
  while (at <= text.size()) {
    const auto end = std::min(text.find('\n', at), text.size());
    std::fprintf(to, "orvandel: %s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

}  // namespace orvandel::platform
