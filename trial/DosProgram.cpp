// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/DosProgram.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/AsciiCase.h"

namespace orvandel {

namespace {

namespace fs = std::filesystem;

// Turns what is typed at a DOS prompt into a host file. DosCommandWord cuts the program word from
// the command line, and FindDosProgram splits such a word at its backslashes and walks down from
// the mounted folder. Each step goes through Entry, which lists one folder and compares names
// without regard to case, so the result carries the spelling found on disk. Nothing is cached, so
// each lookup reads the folders afresh.
bool IsKind(const fs::path& path, mode_t kind) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The entry of dir that DOS takes for the first of the names it matches, of the given kind
// (links followed); one reading of the folder for all of them.
std::optional<fs::path> Entry(const fs::path& dir, const std::vector<std::string>& names,
                              mode_t kind) {
  std::optional<fs::path> found;
  std::size_t rank = names.size();
  std::error_code ec;
  // A folder that can't be opened sets ec and yields no entry instead of throwing.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Only names ranked before the current match are still tried: after play.bat (rank 2) a later
    // PLAY.COM (rank 0) still wins, whatever order the folder is listed in.
    for (std::size_t i = 0; i < rank; ++i) {
      if (SameIgnoringAsciiCase(entry, names[i]) && IsKind(it->path(), kind)) {
        found = it->path();
        rank = i;
      }
    }
  }
  return found;
}

bool HasProgramExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  return SameIgnoringAsciiCase(ext, ".com") || SameIgnoringAsciiCase(ext, ".exe") ||
         SameIgnoringAsciiCase(ext, ".bat");
}

}  // namespace

std::string_view DosCommandWord(std::string_view command) {
  const auto skipBlanks = [&] {
    command.remove_prefix(std::min(command.find_first_not_of(" \t"), command.size()));
  };
  skipBlanks();
  // The game line is a line of a batch file, where one "@" only keeps it from being echoed.
  if (command.starts_with('@')) {
    command.remove_prefix(1);
    skipBlanks();
  }
  return command.substr(0, command.find_first_of(" \t/="));
}

std::optional<std::string> FindDosProgram(const std::string& folder, std::string_view word) {
  // C: is the folder itself; a leading "\" is the same root.
  if (word.size() >= 2 && AsciiLower(word[0]) == 'c' && word[1] == ':') word.remove_prefix(2);
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= word.size();) {
    const auto end = std::min(word.find('\\', at), word.size());
    if (end > at) parts.push_back(word.substr(at, end - at));
    at = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  // Past the drive, a ":" belongs to no DOS name.
  if (word.find(':') != std::string_view::npos) return std::nullopt;
  fs::path dir = folder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto sub = Entry(dir, {std::string(parts[i])}, S_IFDIR);
    if (!sub) return std::nullopt;
    dir = *sub;
  }
  const std::string name(parts.back());
  std::vector<std::string> names;
  if (name.find('.') != std::string::npos) {
    if (!HasProgramExtension(name)) return std::nullopt;
    names.push_back(name);
  } else {
    for (const char* ext : {".COM", ".EXE", ".BAT"}) names.push_back(name + ext);
  }
  auto file = Entry(dir, names, S_IFREG);
  return file ? std::optional<std::string>(file->string()) : std::nullopt;
}

}  // namespace orvandel
