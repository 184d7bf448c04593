// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FolderSnapshot.h"

#include <utility>

#include "support/FileBytes.h"

namespace orvandel::test {

namespace fs = std::filesystem;

// Lists folders as values that tests can compare: one level as a set of names, or the whole tree
// as a map from relative path to a tagged description. Snapshot hands an empty map to Record,
// which fills it and calls itself for each subfolder.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

namespace {

// The kinds Record names, where two snapshots that differ should say how.
std::string KindOf(fs::file_type type) {
  const std::pair<fs::file_type, const char*> kinds[] = {
      {fs::file_type::directory, "directory"},
      {fs::file_type::block, "block device"},
      {fs::file_type::character, "character device"},
      {fs::file_type::fifo, "pipe"},
      {fs::file_type::socket, "socket"}};
  for (const auto& [kind, name] : kinds) {
    if (kind == type) return name;
  }
  return std::to_string(static_cast<int>(type));
}

void Record(const fs::path& top, const fs::path& dir, std::map<std::string, std::string>& entries) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(top).string();
    // Looks at the entry itself and not at what a link points to, so a link to a folder is
    // recorded as a link and not entered.
    const auto status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      entries[name] = "file " + ReadFile(entry.path());
    } else {
      entries[name] = "kind " + KindOf(status.type());
      // top stays the same on the way down, so a file f in sub gets the key sub/f.
      if (fs::is_directory(status)) Record(top, entry.path(), entries);
    }
  }
}

}  // namespace

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  Record(dir, dir, entries);
  return entries;
}

}  // namespace orvandel::test
