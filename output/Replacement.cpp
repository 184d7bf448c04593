// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "output/Replacement.h"
#include "platform/LinkTrust.h"
#include "platform/PathParts.h"
#include "platform/ReadWrite.h"

namespace orvandel {

using platform::Descriptor;
using platform::EntryKind;

namespace {

// The Windows system code closest to each cause (see OutputError.h for why these numbers).
struct ErrnoCode {
  int err;
  int code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, 3},    // ERROR_PATH_NOT_FOUND: a directory of the path, or a link's target, is missing
    {ENOTDIR, 3},   // ERROR_PATH_NOT_FOUND: a file where the path needs a directory
    {EMFILE, 4},    // ERROR_TOO_MANY_OPEN_FILES: this process's
    {ENFILE, 4},    // ERROR_TOO_MANY_OPEN_FILES: the system's
    {EACCES, 5},    // ERROR_ACCESS_DENIED
    {EPERM, 5},     // ERROR_ACCESS_DENIED: refused whatever the permission bits
    {EROFS, 5},     // ERROR_ACCESS_DENIED: a read-only file system
    {EISDIR, 5},    // ERROR_ACCESS_DENIED: a directory under the name
    {ETXTBSY, 5},   // ERROR_ACCESS_DENIED: a program running from the file
    {ENXIO, 5},     // ERROR_ACCESS_DENIED: a FIFO without reader or a socket
    {ENODEV, 5},    // ERROR_ACCESS_DENIED: a device, not a file to replace
    {ENOMEM, 8},    // ERROR_NOT_ENOUGH_MEMORY
    {EXDEV, 17},    // ERROR_NOT_SAME_DEVICE
    {EAGAIN, 33},   // ERROR_LOCK_VIOLATION: a mandatory lock refused the open
    {EEXIST, 80},   // ERROR_FILE_EXISTS: no free temporary name
    {EINVAL, 87},   // ERROR_INVALID_PARAMETER
    {ENOSPC, 112},  // ERROR_DISK_FULL
    {EDQUOT, 112},  // ERROR_DISK_FULL: this user's quota
    {EBUSY, 170},   // ERROR_BUSY: a mount point in the way
    {ENAMETOOLONG, 206},  // ERROR_FILENAME_EXCED_RANGE
    {EFBIG, 223},         // ERROR_FILE_TOO_LARGE: the process's file-size limit
    {EIO, 1117},          // ERROR_IO_DEVICE
    {ELOOP, 1921},        // ERROR_CANT_RESOLVE_FILENAME: a loop of links
};

constexpr int kGeneralFailure = 31;  // ERROR_GEN_FAILURE, for any cause not listed

FileFailure FailureOf(int err) {
  for (const auto& row : kErrnoCodes) {
    if (row.err == err) return {row.code, std::strerror(err), {}};
  }
  return {kGeneralFailure, std::strerror(err), {}};
}

constexpr const char* kNotRegular = "Not a regular file";

// A file-size limit would kill the process at the write that crosses it; ignored, the write
// fails with EFBIG and the save reports it. A handler someone else installed stays.
void KeepFileSizeLimitFromKilling() {
  static const bool done = [] {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      ::signal(SIGXFSZ, SIG_IGN);
    }
    return true;
  }();
  (void)done;
}

// Where a name leads: the directory that holds the target and the target's name in it.
struct Found {
  platform::Descriptor directory;  // a directory opened on the way
  int directoryFd = -1;            // directory's, or the folder's
  std::string target;
  bool exists = false;
  struct stat st {};
};

constexpr int kLinksAtMost = 40;  // as the kernel follows

// Reads the link named in dir, if the user may follow it; the link read is the one checked.
FileFailure ReadLink(int dir, const std::string& name, const std::string& shown, uid_t user,
                     std::string& target) {
  const Descriptor link(::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st, folder;
  if (!link || ::fstat(link.get(), &st) != 0) return FailureOf(errno);
  if (!S_ISLNK(st.st_mode)) return FailureOf(EAGAIN);  // changed while being looked at
  if (::fstat(dir, &folder) != 0) return FailureOf(errno);
  if (!platform::MayFollowLink(st, folder, user)) {
    return {5, "A link owned by another user", ForeignLink{shown, st.st_uid}};
  }
  target.resize(PATH_MAX);
  const ssize_t n = ::readlinkat(link.get(), "", target.data(), target.size());
  if (n < 0) return FailureOf(errno);
  if (static_cast<std::size_t>(n) >= target.size()) return FailureOf(ENAMETOOLONG);
  target.resize(static_cast<std::size_t>(n));
  return {};
}

// Walks the name from the folder, one part at a time through directory descriptors, following
// each link only where the user may, and none where the run follows none.
FileFailure Find(const OpenedFolder& folder, const std::string& name, ReplaceRun& run,
                 Found& found) {
  const uid_t user = run.Uid();
  found.directoryFd = folder.fd.get();
  std::string walked;  // the way so far as the user would write it, for a link's name
  const auto fromRoot = [&] {
    found.directory.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    found.directoryFd = found.directory.get();
    walked.assign(1, '/');  // not = "/": GCC 12 at -O3 takes that for an overlapping copy
    return static_cast<bool>(found.directory);
  };
  if (name.front() == '/' && !fromRoot()) return FailureOf(errno);
  std::deque<std::string> parts = platform::PathParts(name);
  if (parts.empty()) parts.emplace_back(".");
  int links = 0;
  bool lastFromLink = false;  // the last part is a link's target, not a name the user gave
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    struct stat st;
    if (::fstatat(found.directoryFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing last part is a file to create, in a directory that exists; a link that leads
      // nowhere is refused, since the file it names was never this save's.
      if (errno == ENOENT && last && !lastFromLink) {
        found.target = std::move(part);
        return {};
      }
      return FailureOf(errno);
    }
    if (S_ISLNK(st.st_mode)) {
      if (!run.FollowsLinks()) {
        return {FailureOf(ELOOP).code, "A link: a card holds none; it is not followed", {}};
      }
      if (++links > kLinksAtMost) return FailureOf(ELOOP);
      std::string target;
      if (auto failed = ReadLink(found.directoryFd, part, walked + part, user, target)) {
        return failed;
      }
      if (target.empty()) return FailureOf(ENOENT);
      if (last) lastFromLink = true;
      std::deque<std::string> more = platform::PathParts(target);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.front() == '/' && !fromRoot()) return FailureOf(errno);
      if (parts.empty()) parts.emplace_back(".");
      continue;
    }
    if (last) {
      found.target = std::move(part);
      found.exists = true;
      found.st = st;
      return {};
    }
    if (!S_ISDIR(st.st_mode)) return FailureOf(ENOTDIR);
    // Not following a link put under the name since it was looked at.
    Descriptor next(
        ::openat(found.directoryFd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return FailureOf(errno);
    found.directory = std::move(next);
    found.directoryFd = found.directory.get();
    walked += part + "/";
  }
  return {};
}

// Whether this process may write the existing regular file, checked before anything is
// written since a rename ignores the file's own write bit. Its owner with the owner's write
// bit may (ACLs never narrow the owner); anyone else asks the system for its effective ids
// (bits, ACLs, a read-only mount), which opens nothing. The file's permission bits, owner and
// group are kept.
FileFailure CheckWritable(const Found& found, bool executable, ReplaceRun& run, Replacement& file) {
  const struct stat& st = found.st;
  const bool owner = st.st_uid == run.Uid();
  if (!(owner && (st.st_mode & S_IWUSR)) &&
      ::faccessat(found.directoryFd, found.target.c_str(), W_OK, AT_EACCESS) != 0) {
    return FailureOf(errno);
  }
  file.mode = st.st_mode & 07777;
  if (executable) file.mode |= (file.mode & 0444) >> 2;
  if (!owner || st.st_gid != run.Gid()) {
    file.owner = static_cast<long>(st.st_uid);
    file.group = static_cast<long>(st.st_gid);
  }
  return {};
}

// How a file system without permission bits (FAT, exFAT) refuses to set them.
bool HoldsNoModes(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP; }

constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;

// syncfs reports the file system's write errors from Linux 5.8 on; before, it said nothing.
bool SyncfsReportsErrors() {
  static const bool reports = [] {
    struct utsname name {};
    unsigned major = 0, minor = 0;
    return ::uname(&name) == 0 && std::sscanf(name.release, "%u.%u", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
  }();
  return reports;
}

}  // namespace

bool ReplaceRun::NeedsCleaning(const struct stat& folder) const {
  return std::find(cleaned_.begin(), cleaned_.end(), std::pair(folder.st_dev, folder.st_ino)) ==
         cleaned_.end();
}

void ReplaceRun::Cleaned(const struct stat& folder, const platform::Cleaned& result) {
  if (!result.heldSeen) cleaned_.emplace_back(folder.st_dev, folder.st_ino);
}

std::optional<ListedTemporaries> ReplaceRun::TakeListing(const struct stat& folder) {
  if (!listed_ || listed_->device != folder.st_dev || listed_->inode != folder.st_ino) {
    return std::nullopt;
  }
  std::optional<ListedTemporaries> listing = std::exchange(listed_, std::nullopt);
  // The status change time cannot be set back, as the modification time can.
  const timespec& changed = folder.st_ctim;
  const timespec& before = listing->before;
  const bool earlier = changed.tv_sec < before.tv_sec ||
                       (changed.tv_sec == before.tv_sec && changed.tv_nsec < before.tv_nsec);
  return earlier ? listing : std::nullopt;
}

ListedTemporaries BeginListing(int fd) {
  ListedTemporaries listing;
  struct stat st;
  // The coarse clock is the one the file system stamps changes with: a change made after this
  // moment is stamped no earlier than it, even within the same tick.
  if (::fstat(fd, &st) != 0 || ::clock_gettime(CLOCK_REALTIME_COARSE, &listing.before) != 0) {
    return {};  // a listing that can never hold
  }
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  return listing;
}

void NoteListed(ListedTemporaries& listing, std::string_view name) {
  if (IsTemporaryName(name)) listing.names.emplace_back(name);
}

const std::pair<uid_t, gid_t>& ReplaceRun::Ids() {
  if (!ids_) ids_.emplace(::geteuid(), ::getegid());
  return *ids_;
}

FileFailure OpenFolder(const std::string& path, OpenedFolder& folder) {
  const char* name = path.empty() ? "." : path.c_str();
  // Opened for reading, so that it can be flushed; a folder this user may only search is
  // written all the same.
  folder.fd.Reset(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd) folder.fd.Reset(::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd || ::fstat(folder.fd.get(), &folder.st) != 0) {
    const int err = errno;
    folder.fd.Close();
    return FailureOf(err);
  }
  return {};
}

FileFailure OpenWalkedFolder(const OpenedFolder& folder, const std::string& name, ReplaceRun& run,
                             OpenedFolder& walked) {
  walked = OpenedFolder{};
  if (name.find('\0') != std::string::npos) return {3, "The name holds a NUL character", {}};
  Found found;
  if (auto failed = Find(folder, name, run, found)) return failed;
  if (!found.exists) return FailureOf(ENOENT);
  if (!S_ISDIR(found.st.st_mode)) return FailureOf(ENOTDIR);
  // Not following a link put under the name since it was looked at; opened for reading where
  // it can be, so that it can be flushed.
  const char* last = found.target.c_str();
  constexpr int kFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  walked.fd.Reset(::openat(found.directoryFd, last, O_RDONLY | kFlags));
  if (!walked.fd) walked.fd.Reset(::openat(found.directoryFd, last, O_PATH | kFlags));
  if (!walked.fd || ::fstat(walked.fd.get(), &walked.st) != 0) {
    const int err = errno;
    walked.fd.Close();
    return FailureOf(err);
  }
  return {};
}

FileFailure CheckLinks(const OpenedFolder& folder, const std::string& name, ReplaceRun& run) {
  Found found;
  FileFailure failed = Find(folder, name, run, found);
  return failed.foreign ? failed : FileFailure{};
}

FileFailure BeginReplace(const OpenedFolder& folder, const std::string& name, bool executable,
                         ReplaceRun& run, Replacement& file) {
  KeepFileSizeLimitFromKilling();
  file = Replacement{};
  if (name.find('\0') != std::string::npos) return {3, "The name holds a NUL character", {}};
  Found found;
  if (auto failed = Find(folder, name, run, found)) return failed;
  unsigned createWith = executable ? 0777 : 0666;  // less the umask, as any new file
  if (found.exists) {
    if (S_ISDIR(found.st.st_mode)) return FailureOf(EISDIR);
    if (!S_ISREG(found.st.st_mode)) return {5, kNotRegular, {}};
    if (auto failed = CheckWritable(found, executable, run, file)) return failed;
    createWith = file.mode & 0777;
  }
  file.target = std::move(found.target);
  if (found.directory) {
    // Reopened for reading where it can be, so that it can be flushed.
    Descriptor readable(::openat(found.directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    file.directory = readable ? std::move(readable) : std::move(found.directory);
    file.directoryFd = file.directory.get();
    if (::fstat(file.directoryFd, &file.directorySt) != 0) return FailureOf(errno);
  } else {
    file.directoryFd = folder.fd.get();
    file.directorySt = folder.st;
  }
  platform::MadeEntry made = platform::MakeHeld(file.directoryFd, kTemporaryShape, EntryKind::File,
                                                createWith, run.Random());
  if (!made.fd) return FailureOf(made.error);
  file.handle = std::move(made.fd);
  file.temporary = std::move(made.name);
  file.created = made.mode;
  if (!found.exists) file.mode = made.mode;
  return {};
}

void RemoveStaleTemporaries(const Replacement& file, ReplaceRun& run) {
  if (!run.NeedsCleaning(file.directorySt)) return;
  // directorySt was taken before this save made its temporary there.
  if (const auto listed = run.TakeListing(file.directorySt)) {
    run.Cleaned(file.directorySt,
                platform::RemoveListedLeftovers(file.directoryFd, listed->names, kTemporaryShape,
                                                EntryKind::File, file.temporary));
    return;
  }
  run.Cleaned(file.directorySt, platform::RemoveLeftovers(file.directoryFd, kTemporaryShape,
                                                          EntryKind::File, file.temporary));
}

FileFailure FinishReplace(Replacement& file, std::string_view bytes, bool flush) {
  const int fd = file.handle.get();
  int err = platform::WriteAll(fd, bytes.data(), bytes.size());
  // Owner first: changing it clears set-user-ID bits that the mode then restores. A file
  // system without owners refuses it; the file is still whole.
  if (err == 0 && file.owner >= 0) {
    // Kept by the result, not a cast: a fortified build insists that it is looked at.
    [[maybe_unused]] const int given =
        ::fchown(fd, static_cast<uid_t>(file.owner), static_cast<gid_t>(file.group));
  }
  // Only where creating it gave other bits (the umask took some, or there are set-ID bits).
  // Any failure but a file system's without bits would leave a script that cannot run, or a
  // file more open than it was.
  while (err == 0 && file.mode != file.created &&
         ::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
    if (errno == EINTR) continue;
    if (!HoldsNoModes(errno)) err = errno;
    break;
  }
  if (err == 0 && flush) err = FlushFile(fd);
  if (err != 0) AbandonReplace(file);
  return err != 0 ? FailureOf(err) : FileFailure{};
}

FileFailure RenameReplace(Replacement& file, bool flushFolder) {
  // The lock stays on a second descriptor until the rename: once unlocked, the file would be
  // another save's to clean up. The close still reports what it alone can tell.
  const Descriptor holder(::fcntl(file.handle.get(), F_DUPFD_CLOEXEC, 0));
  int err = file.handle.Close();
  const int dir = file.directoryFd;
  const char* temporary = file.temporary.c_str();
  if (err == 0 && ::renameat(dir, temporary, dir, file.target.c_str()) != 0) err = errno;
  if (err != 0) (void)::unlinkat(dir, temporary, 0);
  file.temporary.clear();
  if (err != 0) return FailureOf(err);
  // The rename has happened; a directory that cannot be flushed changes nothing.
  if (flushFolder) (void)FlushFile(dir);
  return {};
}

FileFailure CommitReplace(Replacement& file, std::string_view bytes) {
  if (auto failed = FinishReplace(file, bytes, true)) return failed;
  return RenameReplace(file, true);
}

int FlushFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL ? 0 : errno;  // EINVAL: a file system that cannot flush
  }
  return 0;
}

bool FlushFileSystem(int fd) {
  struct statfs fs {};
  // A FUSE driver is not asked by syncfs to write its buffers out; only fsync reaches it.
  if (!SyncfsReportsErrors() || ::fstatfs(fd, &fs) != 0 || fs.f_type == kFuseMagic) return false;
  return ::syncfs(fd) == 0;
}

void AbandonReplace(Replacement& file) {
  file.handle.Close();
  if (!file.temporary.empty()) (void)::unlinkat(file.directoryFd, file.temporary.c_str(), 0);
  file.temporary.clear();
}

std::string AbsoluteName(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  std::string dir(256, '\0');
  while (!::getcwd(dir.data(), dir.size())) {
    if (errno != ERANGE) return name;
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

}  // namespace orvandel
