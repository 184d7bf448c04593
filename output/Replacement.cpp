// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "output/Replacement.h"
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
    if (row.err == err) return {row.code, std::strerror(err)};
  }
  return {kGeneralFailure, std::strerror(err)};
}

constexpr const char* kNotRegular = "Not a regular file";

std::optional<mode_t> UmaskFromProc() {
  const Descriptor fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  (void)platform::ReadAppend(fd.get(), text, 4095);
  const char* line = std::strstr(text.c_str(), "\nUmask:");
  if (!line) return std::nullopt;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(line + 7, &end, 8);
  if (end == line + 7) return std::nullopt;
  return static_cast<mode_t>(mask & 0777);
}

// For a system without /proc: the mask read the only other way, by setting it, once at
// start-up before any thread exists. Two system calls, no file read.
const mode_t kStartupUmask = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

mode_t CurrentUmask() { return UmaskFromProc().value_or(kStartupUmask); }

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

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether this process may write the existing regular file, checked before anything is
// written since a rename ignores the file's own write bit. Its owner with the owner's write
// bit may (ACLs never narrow the owner); anyone else asks the system for its effective ids
// (bits, ACLs, a read-only mount), which opens nothing. The file's permission bits, owner and
// group are kept.
FileFailure CheckWritable(const std::string& path, const struct stat& st, bool executable,
                          Replacement& file) {
  const uid_t uid = ::geteuid();
  const bool owner = st.st_uid == uid;
  if (!(owner && (st.st_mode & S_IWUSR)) &&
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return FailureOf(errno);
  }
  file.mode = st.st_mode & 07777;
  if (executable) file.mode |= (file.mode & 0444) >> 2;
  if (!owner || st.st_gid != ::getegid()) {
    file.owner = static_cast<long>(st.st_uid);
    file.group = static_cast<long>(st.st_gid);
  }
  return {};
}

void FlushDirectory(int dir) {
  // The rename has happened; a directory that cannot be flushed changes nothing.
  while (::fsync(dir) != 0 && errno == EINTR) {
  }
}

// Creates the temporary file beside the target and holds a lock on it while this save lives.
FileFailure CreateTemporary(Replacement& file) {
  // Opened for reading, so that it can be flushed; a folder this user may only search is
  // written all the same.
  file.folder.Reset(::open(file.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!file.folder) {
    file.folder.Reset(::open(file.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!file.folder) return FailureOf(errno);
  platform::RandomLetters random;
  platform::MadeEntry made =
      platform::MakeHeld(file.folder.get(), kTemporaryShape, EntryKind::File, 0600, random);
  if (!made.fd) return FailureOf(made.error);
  file.handle = std::move(made.fd);
  file.temporary = std::move(made.name);
  return {};
}

// How a file system without permission bits (FAT, exFAT) refuses to set them.
bool HoldsNoModes(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

FileFailure BeginReplace(const std::string& name, bool executable, Replacement& file) {
  KeepFileSizeLimitFromKilling();
  file = Replacement{};
  if (name.find('\0') != std::string::npos) return {3, "The name holds a NUL character"};
  file.target = name;
  struct stat st;
  bool exists = true;
  if (::lstat(name.c_str(), &st) != 0) {
    if (errno != ENOENT) return FailureOf(errno);
    exists = false;  // or a directory of the path is missing, which creating will tell
  } else if (S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return FailureOf(errno);  // a link that leads nowhere, or a loop
    file.target = resolved.get();
    if (::stat(file.target.c_str(), &st) != 0) return FailureOf(errno);
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return FailureOf(EISDIR);
    if (!S_ISREG(st.st_mode)) return {5, kNotRegular};
    if (auto failed = CheckWritable(file.target, st, executable, file)) return failed;
  } else {
    file.mode = (executable ? 0777u : 0666u) & ~CurrentUmask();
  }

  file.directory = DirectoryOf(file.target);
  return CreateTemporary(file);
}

void RemoveStaleTemporaries(const Replacement& file) {
  (void)platform::RemoveLeftovers(file.folder.get(), kTemporaryShape, EntryKind::File,
                                  file.temporary);
}

FileFailure WriteFile(const Descriptor& handle, const char* data, std::size_t size) {
  if (const int err = platform::WriteAll(handle.get(), data, size)) return FailureOf(err);
  return {};
}

FileFailure CommitReplace(Replacement& file) {
  const int fd = file.handle.get();
  // Owner first: changing it clears set-user-ID bits that the mode then restores. A file
  // system without owners refuses it; the file is still whole.
  if (file.owner >= 0) {
    // Kept by the result, not a cast: a fortified build insists that it is looked at.
    [[maybe_unused]] const int given =
        ::fchown(fd, static_cast<uid_t>(file.owner), static_cast<gid_t>(file.group));
  }
  // Any other failure would leave a script that cannot run, or a file more open than it was.
  int err = 0;
  while (::fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
    if (errno == EINTR) continue;
    if (!HoldsNoModes(errno)) err = errno;
    break;
  }
  while (err == 0 && ::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) err = errno;  // EINVAL: a file system that cannot flush
    break;
  }
  // The lock stays on a second descriptor until the rename: once unlocked, the file would be
  // another save's to clean up. The close still reports what it alone can tell.
  const Descriptor holder(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  const int closed = file.handle.Close();
  if (err == 0) err = closed;
  const int dir = file.folder.get();
  const char* temporary = file.temporary.c_str();
  if (err == 0 && ::renameat(dir, temporary, AT_FDCWD, file.target.c_str()) != 0) err = errno;
  if (err != 0) (void)::unlinkat(dir, temporary, 0);
  file.temporary.clear();
  if (err != 0) return FailureOf(err);
  FlushDirectory(dir);
  return {};
}

void AbandonReplace(Replacement& file) {
  file.handle.Close();
  if (!file.temporary.empty()) (void)::unlinkat(file.folder.get(), file.temporary.c_str(), 0);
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
