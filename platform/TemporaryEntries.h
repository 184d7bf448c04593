// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Descriptor.h"

// Files and folders made under a name of a fixed shape, held by a lock for as long as their
// maker lives, and the removal of those whose maker is gone. Everything is done relative to a
// directory descriptor the caller opened and checked; no path is walked again.
namespace orvandel::platform {

// A prefix and so many random letters or digits.
struct NameShape {
  std::string_view prefix;
  std::size_t randomLength = 6;

  constexpr bool Matches(std::string_view name) const {
    if (name.size() != prefix.size() + randomLength || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size())) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
        return false;
      }
    }
    return true;
  }
};

// Letters and digits from the system's random source, fetched a few dozen at a time.
class RandomLetters {
 public:
  char Next();

 private:
  unsigned char pool_[64] = {};
  std::size_t used_ = sizeof pool_;
};

enum class EntryKind { File, Folder };

struct MadeEntry {
  Descriptor fd;  // a file open for writing, a folder open for reading; held
  std::string name;
  unsigned mode = 0;  // the permission bits the system gave it
  int error = 0;      // why none was made, with fd closed
};

// Makes a new file (created with mode, less the umask) or folder in dirFd under a fresh name of
// the shape and holds it. A clean-up may take it before the lock; then another is made.
MadeEntry MakeHeld(int dirFd, const NameShape& shape, EntryKind kind, unsigned mode,
                   RandomLetters& random);

// Locks a file or folder just made under a name that clean-ups look for; false when a
// clean-up took it first (it is then gone or going). A file system that takes no locks holds
// it, since no clean-up can take it there either. The file's status goes to st where given.
bool HoldNew(int fd, struct stat* st = nullptr);

struct Cleaned {
  bool heldSeen = false;  // an entry of the shape is held: its maker is still at work
};

// Removes from dirFd every entry of the shape and kind, but keep, that no live maker holds;
// with owner, only entries of that owner. A folder goes with everything in it, through
// descriptors opened below dirFd. Follows no link and opens nothing that can block.
Cleaned RemoveLeftovers(int dirFd, const NameShape& shape, EntryKind kind,
                        std::string_view keep = {}, std::optional<uid_t> owner = std::nullopt);

// RemoveLeftovers among the names given, as a listing of dirFd found them, without listing it.
Cleaned RemoveListedLeftovers(int dirFd, const std::vector<std::string>& names,
                              const NameShape& shape, EntryKind kind, std::string_view keep = {});

// Removes name from dirFd, a folder with everything in it, without following a link.
void RemoveTree(int dirFd, const std::string& name);

// How RemoveTree removes a tree that is not ours, such as a game's folder on a card.
struct StrictRemoval {
  dev_t device = 0;  // no folder of another file system is entered
  // Names at the tree's top taken after everything else, so that a removal cut short leaves
  // them.
  std::function<bool(std::string_view name)> last;
  std::function<void()> beforeRemoval;  // for the tests: before each unlinkat
};

// Removes name from dirFd as RemoveTree does, but removes only files, links (never what they
// lead to) and folders of the device: a device, FIFO, socket or mount point met stops it
// (EPERM, EXDEV). Stops at the first failure: gives 0 or its error.
int RemoveTree(int dirFd, const std::string& name, const StrictRemoval& how);

}  // namespace orvandel::platform
