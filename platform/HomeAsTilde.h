// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvandel::platform {

// A path with the home folder written "~", as a shell shows it.
inline std::string HomeAsTilde(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  std::string root = std::filesystem::path(home).lexically_normal().string();
  // "/home/u/" is the home folder as much as "/home/u".
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/" || !path.starts_with(root)) return path;
  if (path.size() == root.size()) return "~";
  if (path[root.size()] != '/') return path;
  // Built piece by piece: GCC 12 at -O3 takes a literal joined in front for an overlap.
  std::string shown(1, '~');
  shown.append(path, root.size());
  return shown;
}

}  // namespace orvandel::platform
