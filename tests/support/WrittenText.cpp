// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WrittenText.h"

#include <utility>

namespace orvandel::test {

namespace fs = std::filesystem;

// Builds text: joins lines with an LF after each, and rewrites two fixed path prefixes to lie
// under a given folder.
std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + '\n';
  return bytes;
}

std::string OnScratchCard(std::string text, const fs::path& top) {
  const std::pair<std::string, std::string> moves[] = {{"/mnt/sd/", (top / "sd").string() + "/"},
                                                       {"/usr/gp2x", (top / "gp2x").string()}};
  for (const auto& [from, to] : moves) {
    // Resumes behind the inserted text, so a top that itself contains from is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

}  // namespace orvandel::test
