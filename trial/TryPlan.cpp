// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/TryPlan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "output/BatchCommand.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "platform/AsciiCase.h"
#include "trial/DosBoxCommands.h"
#include "trial/DosProgram.h"
#include "trial/FindDosBox.h"

namespace orvandel {

namespace {

// Resolves links and ".." parts with realpath, which allocates the result, so it is copied and
// freed before anything below can throw over it. The later checks and the mount line all work on
// this resolved path, not on the one the user gave.
std::string CanonicalFolder(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  // Taken at once, before building a message can change errno; it means something only when
  // realpath returned null.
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
  // realpath resolves a plain file as well, so a file given as the save folder is refused here.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw TryRefused("The save folder " + folder + " is not a folder");
  }
  return path;
}

// DOSBox drops these from the lines of its configuration file.
bool DroppedByDosBox(char c) {
  // Tab, backspace and escape are not among the dropped bytes and pass. Line breaks are left out
  // as well, but CheckMountable refuses them before it asks this.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x01 && byte < 0x20 && byte != '\b' && byte != '\t' && byte != '\n' &&
         byte != '\r' && byte != 0x1b;
}

// Must be given the resolved path: a link with a short, plain name can lead to a folder whose real
// path is too long or holds a quote.
void CheckMountable(const std::string& folder) {
  // The mount line quotes the folder and has no way to carry a quote inside it.
  if (folder.find_first_of("\"\n\r") != std::string::npos) {
    throw TryRefused("The save folder " + folder +
                     " holds a double quote or a line break, which DOSBox cannot mount: move "
                     "the game to a folder without one");
  }
  if (std::any_of(folder.begin(), folder.end(), DroppedByDosBox)) {
    throw TryRefused("The save folder " + folder +
                     " holds a control character, which DOSBox drops from the path it mounts: "
                     "move the game to a folder without one");
  }
  // The limit is in bytes, not characters: an "é" in UTF-8 counts as two.
  if (folder.size() > kLongestMountedPath) {
    throw TryRefused("The save folder " + folder + " is " + std::to_string(folder.size()) +
                     " bytes long: DOSBox mounts a path of at most " +
                     std::to_string(kLongestMountedPath) +
                     " bytes; move the game to a shorter one");
  }
}

// A try starts only a program of the save folder, as DOSBox finds it from the game line.
void CheckGameCommand(const std::string& command, const std::string& folder) {
  // A tab passes as an ordinary blank, and bytes from 0x80 up pass too, thanks to the cast to
  // unsigned.
  if (std::any_of(command.begin(), command.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
      })) {
    throw InvalidSettings(Field::GameExe,
                          "holds a control character, which DOSBox drops or reads as a blank: "
                          "a try cannot tell which program it would start");
  }
  // Searched in the whole command, arguments included: "KEEN.EXE > LOG.TXT" is refused although
  // its first word is fine.
  if (command.find_first_of("<>|") != std::string::npos) {
    throw InvalidSettings(Field::GameExe,
                          "holds <, > or |, which DOSBox reads as a redirection: a try starts "
                          "the game's command without one");
  }
  const std::string_view word = DosCommandWord(command);
  if (word.empty()) {
    throw InvalidSettings(Field::GameExe,
                          "is empty: trying the game needs the DOS command that starts it");
  }
  // Asked before the folder is searched, so one of these names is refused even where the folder
  // holds a program called the same.
  if (auto own = DosBoxOwnCommand(word)) {
    throw InvalidSettings(Field::GameExe,
                          "starts with " + std::string(*own) +
                              ", one of DOSBox's own commands: a try starts only a program in "
                              "the save folder");
  }
  // "d:\keen.exe" is refused as drive D:, while "C:KEEN" and "c:keen" go on to the search below.
  // The size is tested first because a one-letter word has no second character.
  if (word.size() >= 2 && word[1] == ':' && AsciiLower(word[0]) != 'c') {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    throw InvalidSettings(Field::GameExe, "names the drive " + std::string(1, drive) +
                                              ":, which is not the save folder (C:): a try "
                                              "starts only a program in the save folder");
  }
  if (!FindDosProgram(folder, word)) {
    throw InvalidSettings(Field::GameExe, "names " + std::string(word) +
                                              ", which is not in the save folder " + folder +
                                              ": DOS starts it from C:\\, which is that "
                                              "folder, as a .COM, .EXE or .BAT file");
  }
}

}  // namespace

TryPlan PlanTry(const GameSettings& settings, const std::string& saveFolder) {
  // A braced list is evaluated left to right, so a missing DOSBox is reported before a bad save
  // folder.
  TryPlan plan{FindDosBox(), CanonicalFolder(saveFolder)};
  CheckMountable(plan.saveFolder);
  // Precedes the look at the game's command, so a field Save would refuse is named first, in the
  // same words as there.
  CheckSettings(settings);
  // The only check that needs both the settings and the folder, hence last; it searches the
  // resolved folder, the one that is mounted.
  CheckGameCommand(settings.GameExe, plan.saveFolder);
  return plan;
}

}  // namespace orvandel
