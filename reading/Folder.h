// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>
#include <cstddef>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel::reading {

struct FileBytes {
  enum class State {
    Read,
    Missing,
    NotRegular,
    TooLarge,
    Unreadable,  // reason says why
    NotWanted,   // its first bytes did not pass the check
  };
  State state = State::Missing;
  const char* kind = nullptr;  // what a file that is not regular is: "a FIFO", "a directory"
  std::string bytes;
  std::string reason;
  std::int64_t modified = 0;  // nanoseconds since the epoch
};

// The first bytes of a file, enough for a first line such as "#! /bin/sh".
inline constexpr std::size_t kHeadSize = 16;
using HeadCheck = bool (*)(std::string_view head);

// A folder opened for reading; nothing is ever written through it. Names are looked up in the
// folder opened, even if its path changes meanwhile. Opens nothing that can block: only a
// regular file is opened, and without waiting.
class Folder {
 public:
  // Raises FolderUnreadable when the folder cannot be opened or searched.
  explicit Folder(const std::string& path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  struct Entry {
    std::string name;
    unsigned char type;  // as the listing gives it: DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN...
  };
  // Reads the folder's entries, once; raises FolderUnreadable when they cannot be read. Long
  // beside a large game's files, and apart from the opening so that it may run elsewhere.
  void List();
  // The folder's entries in the listing's order, without "." and "..".
  const std::vector<Entry>& Entries() const { return entries_; }
  int Fd() const { return fd_; }

  // The bytes of a regular file of at most limit bytes, a link followed; a name not listed is
  // missing. With a check, a file whose first bytes fail it is not read further.
  FileBytes Read(const std::string& name, std::size_t limit, HeadCheck wanted = nullptr) const;
  FileBytes Read(const Entry& entry, std::size_t limit, HeadCheck wanted = nullptr) const;
  // The owner of the link under name where it is one this user may not follow
  // (platform/LinkTrust.h): what it leads to is another user's choice.
  std::optional<uid_t> ForeignLinkOwner(const std::string& name) const;

 private:
  const Entry* Find(const std::string& name) const;

  std::string path_;  // as given, for the message of a listing that fails
  DIR* dir_ = nullptr;
  int fd_ = -1;
  std::vector<Entry> entries_;
};

}  // namespace orvandel::reading
