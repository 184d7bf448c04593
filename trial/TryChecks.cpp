// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/TryChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "trial/DosProgram.h"

namespace orvandel {

namespace {

// Checks what a try needs before it starts and gathers the results in a plan: the DOSBox
// executable, the save folder, the settings and the game's command. PlanTry runs the checks in
// that order and the first failure throws, so a returned plan has passed them all. The checks only
// read the environment and the file system.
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
  for (std::size_t at = 0; at <= dirs.size();) {
    const auto end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir(dirs.substr(at, end - at));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    // The first match in PATH order wins; a folder or a file without execute permission under that
    // name is passed over.
    if (IsProgram(candidate)) return Absolute(candidate);
    at = end + 1;
  }
  return std::nullopt;
}

// Resolves links and relative parts, so the path no longer depends on the current directory.
std::string CanonicalFolder(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  // Copied at once, because later calls may change errno before the message is built.
  const int error = errno;
  if (!resolved) {
    if (error == ENOENT || error == ENOTDIR) {
      throw TryRefused("The save folder " + folder + " does not exist");
    }
    throw TryRefused("The save folder " + folder + " cannot be read: " + std::strerror(error));
  }
  std::string path = resolved;
  std::free(resolved);
  struct stat st {};
  // realpath resolves plain files as well, so being a folder needs its own test.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw TryRefused("The save folder " + folder + " is not a folder");
  }
  return path;
}

}  // namespace

std::string FindDosBox() {
  const char* named = std::getenv(kDosBoxVariable);
  if (named && *named) {
    if (auto program = FindProgram(named)) return *program;
    throw TryRefused(std::string("Trying a game needs DOSBox: ") + kDosBoxVariable + " names " +
                     named + ", which is not a program on this computer");
  }
  if (auto program = FindProgram("dosbox")) return *program;
  throw TryRefused("Trying a game needs DOSBox: install the Debian package dosbox");
}

TryPlan PlanTry(const GameSettings& settings, const std::string& saveFolder) {
  // Braced initialisers are evaluated left to right: when both are missing, DOSBox is reported and
  // not the folder.
  TryPlan plan{FindDosBox(), CanonicalFolder(saveFolder)};
  // The mount line quotes the folder and has no way to carry a quote inside it.
  if (plan.saveFolder.find_first_of("\"\n\r") != std::string::npos) {
    // The resolved path is tested, so a plainly named link to a folder with a quote in its name is
    // refused too.
    throw TryRefused("The save folder " + plan.saveFolder +
                     " holds a double quote or a line break, which DOSBox cannot mount: move "
                     "the game to a folder without one");
  }
  CheckSettings(settings);
  // Arguments are left out of the lookup: "@game.exe /s" gives "game.exe".
  const std::string_view word = DosCommandWord(settings.GameExe);
  if (word.empty()) {
    throw InvalidSettings(Field::GameExe,
                          "is empty: trying the game needs the DOS command that starts it");
  }
  // Only whether a file is found matters here; its path is dropped. "GAME" passes if GAME.EXE
  // exists, while "GAME.TXT" fails even when that file is there.
  if (!FindDosProgram(plan.saveFolder, word)) {
    throw InvalidSettings(Field::GameExe, "names " + std::string(word) +
                                              ", which is not in the save folder " +
                                              plan.saveFolder +
                                              ": DOS starts it from C:\\, which is that "
                                              "folder, as a .COM, .EXE or .BAT file");
  }
  return plan;
}

}  // namespace orvandel
