// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TemporaryEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace orvandel::platform {

namespace {

// Makes files and folders under random names and removes them again, with a lock on the open entry
// as the sign that its maker still works. MakeHeld draws a name, creates the entry and has HoldNew
// lock it; the clean-ups meet in RemoveAmong, which removes an entry only once TakeUnheld has got
// that same lock. Creating and locking are two steps, so a clean-up can come between them, and
// MakeHeld then tries another name. The two forms of RemoveTree take no lock: one goes on past
// failures, the other stops at the first.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Less the closing NUL that sizeof counts, which leaves 62.
constexpr unsigned kLetterCount = sizeof kLetters - 1;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Without O_NONBLOCK, opening a FIFO for reading would wait until someone opens it for writing.
constexpr int kNoWait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

struct Entry {
  std::string name;
  // The d_type from readdir, only a hint: a file system may give DT_UNKNOWN, and
  // RemoveListedLeftovers sets that for each name.
  unsigned char type;
};

// The names in the folder open as fd, but "." and ".."; the folder's own offset stays.
std::vector<Entry> List(int fd) {
  std::vector<Entry> entries;
  // Opened anew because a dup would share the offset with fd, and because closedir closes the
  // descriptor it was given.
  const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return entries;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    ::close(own);
    return entries;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(dir);
  return entries;
}

void RemoveContents(int fd) {
  for (const auto& entry : List(fd)) {
    // An unknown type goes to RemoveTree as well, which tries it as a folder and unlinks it if it
    // is none. For a folder, RemoveTree calls back here one level down.
    if (entry.type == DT_DIR || entry.type == DT_UNKNOWN) {
      RemoveTree(fd, entry.name);
    } else {
      (void)::unlinkat(fd, entry.name.c_str(), 0);
    }
  }
}

// The entry named, held by nobody: opened without following a link and locked. An error, or
// EWOULDBLOCK while someone holds it.
int TakeUnheld(int dirFd, const Entry& entry, EntryKind kind, std::optional<uid_t> owner,
               Descriptor& taken, struct stat& opened) {
  struct stat named;
  if (::fstatat(dirFd, entry.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (kind == EntryKind::File ? !S_ISREG(named.st_mode) : !S_ISDIR(named.st_mode)) return ENOENT;
  if (owner && named.st_uid != *owner) return EPERM;
  const int flags = O_RDONLY | kNoWait | (kind == EntryKind::Folder ? O_DIRECTORY : 0);
  Descriptor fd(::openat(dirFd, entry.name.c_str(), flags));
  if (!fd) return errno;
  // The same entry as looked at, not one put under its name since.
  if (::fstat(fd.get(), &opened) != 0) return errno;
  if (!SameFile(named, opened)) return ENOENT;
  // The lock belongs to the open file, so it lasts while the descriptor handed over in taken stays
  // open, and so covers the removal that follows.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno;
  taken = std::move(fd);
  return 0;
}

}  // namespace

char RandomLetters::Next() {
  if (used_ == sizeof pool_) {
    std::size_t got = 0;
    while (got < sizeof pool_) {
      const ssize_t n = ::getrandom(pool_ + got, sizeof pool_ - got, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }
  // Drops the few values above the last whole run of letters, so each is equally likely.
  for (;;) {
    if (used_ == sizeof pool_) return Next();
    const unsigned value = pool_[used_++];
    // 256 % 62 is 8, so values from 248 up are dropped and 0 to 247 give each letter four times;
    // with them, the first eight letters would come up more often.
    if (value < 256 - 256 % kLetterCount) return kLetters[value % kLetterCount];
  }
}

bool HoldNew(int fd, struct stat* st) {
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  struct stat own;
  if (!st) st = &own;
  // EWOULDBLOCK: a clean-up took it first.
  if (locked != 0) return errno != EWOULDBLOCK && ::fstat(fd, st) == 0;
  // The lock also succeeds on an entry that a clean-up has already removed and let go; its link
  // count of 0 tells that the name is gone.
  return ::fstat(fd, st) == 0 && st->st_nlink > 0;
}

MadeEntry MakeHeld(int dirFd, const NameShape& shape, EntryKind kind, unsigned mode,
                   RandomLetters& random) {
  MadeEntry made;
  // Stays the result if all 100 names tried are taken.
  made.error = EEXIST;
  for (int attempt = 0; attempt < 100; ++attempt) {
    made.name.assign(shape.prefix);
    for (std::size_t i = 0; i < shape.randomLength; ++i) made.name += random.Next();
    const char* name = made.name.c_str();
    if (kind == EntryKind::File) {
      // O_EXCL fails on a name already there, even a link, so no existing file is opened as a new
      // one; mkdirat fails likewise.
      made.fd.Reset(::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | kNoWait, mode));
    } else if (::mkdirat(dirFd, name, mode) == 0) {
      made.fd.Reset(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | kNoWait));
    }
    if (!made.fd) {
      if (errno == EINTR || errno == EEXIST) continue;
      if (errno == ENOENT && kind == EntryKind::Folder) {
        made.error = EAGAIN;  // a clean-up took the folder between its making and the open
        continue;
      }
      made.error = errno;
      break;
    }
    struct stat st;
    if (HoldNew(made.fd.get(), &st)) {
      made.mode = st.st_mode & 07777;
      made.error = 0;
      return made;
    }
    made.fd.Close();  // the clean-up that holds it removes it
    made.error = EAGAIN;
  }
  made.name.clear();
  return made;
}

namespace {

// Works through the entries one by one, each locked until its turn ends. One that cannot be taken
// is passed over, and a failed removal does not stop the rest.
Cleaned RemoveAmong(int dirFd, const std::vector<Entry>& entries, const NameShape& shape,
                    EntryKind kind, std::string_view keep, std::optional<uid_t> owner) {
  Cleaned cleaned;
  const unsigned char wanted = kind == EntryKind::File ? DT_REG : DT_DIR;
  for (const auto& entry : entries) {
    if (!shape.Matches(entry.name) || entry.name == keep) continue;
    if (entry.type != wanted && entry.type != DT_UNKNOWN) continue;
    Descriptor fd;
    struct stat opened;
    const int taken = TakeUnheld(dirFd, entry, kind, owner, fd, opened);
    if (taken == EWOULDBLOCK) cleaned.heldSeen = true;
    if (taken != 0) continue;
    if (kind == EntryKind::Folder) {
      RemoveContents(fd.get());
      struct stat named;
      // Emptying the folder takes time, so the name is looked up again to see whether it still
      // leads to the folder emptied.
      if (::fstatat(dirFd, entry.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(named, opened)) {
        (void)::unlinkat(dirFd, entry.name.c_str(), AT_REMOVEDIR);
      }
    } else {
      (void)::unlinkat(dirFd, entry.name.c_str(), 0);
    }
  }
  return cleaned;
}

// Empties the folder open as fd, depth first, and leaves removing the folder itself to the caller.
// Only RemoveTree passes top as true, so how.last has no say in subfolders. What was removed
// before an error stays removed.
int RemoveStrictly(int fd, const StrictRemoval& how, bool top) {
  std::vector<Entry> entries = List(fd);
  if (entries.empty()) {
    // An empty listing is also a failed one: only a folder that reads as empty is removed.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return errno;
    ::close(own);
  }
  if (top && how.last) {
    // Both groups keep their listing order: a, b, c with last true for a becomes b, c, a.
    std::stable_partition(entries.begin(), entries.end(),
                          [&](const Entry& entry) { return !how.last(entry.name); });
  }
  for (const auto& entry : entries) {
    const char* name = entry.name.c_str();
    struct stat st;
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
      // A folder with a file system mounted on it reports that one's device, so it is refused
      // before it is opened.
      if (st.st_dev != how.device) return EXDEV;
      const Descriptor sub(::openat(fd, name, O_RDONLY | O_DIRECTORY | kNoWait));
      if (!sub) return errno;
      struct stat opened;
      if (::fstat(sub.get(), &opened) != 0) return errno;
      if (!SameFile(st, opened)) return ESTALE;  // changed under its name since
      // AT_REMOVEDIR takes only an empty folder, so the contents go first.
      if (const int err = RemoveStrictly(sub.get(), how, false)) return err;
      if (how.beforeRemoval) how.beforeRemoval();
      if (::unlinkat(fd, name, AT_REMOVEDIR) != 0) return errno;
    } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
      if (how.beforeRemoval) how.beforeRemoval();
      if (::unlinkat(fd, name, 0) != 0) return errno;
    } else {
      return EPERM;
    }
  }
  return 0;
}

}  // namespace

// Checks the top folder as RemoveStrictly checks each subfolder, since that function gets only an
// open descriptor and cannot tell what name led to it. A file or link under the name gives ENOTDIR
// and stays.
int RemoveTree(int dirFd, const std::string& name, const StrictRemoval& how) {
  struct stat st;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_dev != how.device) return EXDEV;
  const Descriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | kNoWait));
  if (!fd) return errno;
  struct stat opened;
  if (::fstat(fd.get(), &opened) != 0) return errno;
  if (!SameFile(st, opened)) return ESTALE;
  if (const int err = RemoveStrictly(fd.get(), how, true)) return err;
  if (how.beforeRemoval) how.beforeRemoval();
  return ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// The listing is complete before the first removal, so deleting does not disturb it. A folder that
// cannot be listed counts as having no entries, and heldSeen stays false.
Cleaned RemoveLeftovers(int dirFd, const NameShape& shape, EntryKind kind, std::string_view keep,
                        std::optional<uid_t> owner) {
  return RemoveAmong(dirFd, List(dirFd), shape, kind, keep, owner);
}

Cleaned RemoveListedLeftovers(int dirFd, const std::vector<std::string>& names,
                              const NameShape& shape, EntryKind kind, std::string_view keep) {
  std::vector<Entry> entries;
  entries.reserve(names.size());
  // A name alone tells no type; DT_UNKNOWN passes the first check in RemoveAmong, and TakeUnheld
  // then looks at the entry itself.
  for (const std::string& name : names) entries.push_back({name, DT_UNKNOWN});
  return RemoveAmong(dirFd, entries, shape, kind, keep, std::nullopt);
}

// Reports no failure: if something inside cannot be removed, the last unlinkat fails on the folder
// that is not empty, and it stays. One descriptor is held open for each level of depth.
void RemoveTree(int dirFd, const std::string& name) {
  const Descriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | kNoWait));
  if (!fd) {
    // Not a folder (a link is not followed), or gone.
    if (errno == ENOTDIR || errno == ELOOP) (void)::unlinkat(dirFd, name.c_str(), 0);
    return;
  }
  RemoveContents(fd.get());
  (void)::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace orvandel::platform
