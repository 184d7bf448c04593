// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/FindDosBox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "trial/TryErrors.h"

namespace orvandel {

namespace {

// Settles which DOSBox executable a try runs, or refuses the try. FindDosBox picks the name to
// look for, FindProgram turns it into a file by path or through PATH, and a candidate has to pass
// IsProgram, a regular file this process may execute, before Absolute rewrites it.
bool IsProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// As the shell finds a command: a name with "/" is a path, anything else is looked up on
// PATH (an empty entry being the current directory).
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return IsProgram(name) ? std::optional(Absolute(name)) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // The bound is <= so that an empty last entry counts: with "/bin:" the second pass starts at 5,
  // the size, and tries "./dosbox".
  for (std::size_t at = 0; at <= dirs.size();) {
    const auto end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir(dirs.substr(at, end - at));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (IsProgram(candidate)) return Absolute(candidate);
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string FindDosBox() {
  const char* named = std::getenv(kDosBoxVariable);
  // A variable set to an empty string counts as unset. A name that leads to no program is refused,
  // without falling back to "dosbox".
  if (named && *named) {
    if (auto program = FindProgram(named)) return *program;
    throw TryRefused(std::string("Trying a game needs DOSBox: ") + kDosBoxVariable + " names " +
                     named + ", which is not a program on this computer");
  }
  if (auto program = FindProgram("dosbox")) return *program;
  throw TryRefused("Trying a game needs DOSBox: install the Debian package dosbox");
}

}  // namespace orvandel
