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
#include <string_view>
#include <utility>

#include "output/PlatformFile.h"

namespace orvandel::platform {

namespace {

// The Windows system code closest to each cause, so a fault reads the same on every platform.
struct ErrnoCode {
  int err;
  int code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, 3},  // ERROR_PATH_NOT_FOUND: a directory of the path, or a link's target, is missing
    {ENOTDIR, 3},        {EMFILE, 4},  // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},         {EACCES, 5},  // ERROR_ACCESS_DENIED
    {EPERM, 5},          {EROFS, 5},   {EISDIR, 5},
    {ETXTBSY, 5},        {ENXIO, 5},    // a FIFO without reader or a socket: not a file to replace
    {ENODEV, 5},         {ENOMEM, 8},   // ERROR_NOT_ENOUGH_MEMORY
    {EXDEV, 17},                        // ERROR_NOT_SAME_DEVICE
    {EAGAIN, 33},                       // ERROR_LOCK_VIOLATION: a mandatory lock refused the open
    {EEXIST, 80},                       // ERROR_FILE_EXISTS: no free temporary name
    {EINVAL, 87},                       // ERROR_INVALID_PARAMETER
    {ENOSPC, 112},                      // ERROR_DISK_FULL
    {EDQUOT, 112},       {EBUSY, 170},  // ERROR_BUSY: a mount point in the way
    {ENAMETOOLONG, 206},                // ERROR_FILENAME_EXCED_RANGE
    {EFBIG, 223},                       // ERROR_FILE_TOO_LARGE: the process's file-size limit
    {EIO, 1117},                        // ERROR_IO_DEVICE
    {ELOOP, 1921},                      // ERROR_CANT_RESOLVE_FILENAME: a loop of links
};

constexpr int kGeneralFailure = 31;  // ERROR_GEN_FAILURE, for any cause not listed

Failure FailureOf(int err) {
  for (const auto& row : kErrnoCodes) {
    if (row.err == err) return {row.code, std::strerror(err)};
  }
  return {kGeneralFailure, std::strerror(err)};
}

constexpr const char* kNotRegular = "Not a regular file";

std::optional<mode_t> UmaskFromProc() {
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 4096> text{};
  std::size_t used = 0;
  for (ssize_t n; used + 1 < text.size(); used += static_cast<std::size_t>(n)) {
    n = ::read(fd, text.data() + used, text.size() - 1 - used);
    if (n < 0 && errno == EINTR) {
      n = 0;
      continue;
    }
    if (n <= 0) break;
  }
  ::close(fd);
  const char* line = std::strstr(text.data(), "\nUmask:");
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

int Close(int fd) {
  // After EINTR the descriptor is already released on Linux: retrying could close another one.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

// Whether this process may write the existing regular file, checked before anything is
// written since a rename ignores the file's own write bit. Its owner with the owner's write
// bit may (ACLs never narrow the owner); anyone else asks the system for its effective ids
// (bits, ACLs, a read-only mount), which opens nothing. The file's permission bits, owner and
// group are kept.
Failure CheckWritable(const std::string& path, const struct stat& st, bool executable,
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

void FlushDirectory(const std::string& dir) {
  // The rename has happened; a directory that cannot be opened or flushed changes nothing.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  (void)Close(fd);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates the temporary file beside the target and holds a lock on it while this save lives.
// A clean-up may take the file between its creation and the lock; then another one is made.
Failure CreateTemporary(Replacement& file) {
  const std::string pattern = file.directory + (file.directory.back() == '/' ? "" : "/") +
                              std::string(kTemporaryPrefix) + "XXXXXX";
  int err = EAGAIN;  // should every attempt be taken away
  for (int attempt = 0; attempt < 100; ++attempt) {
    file.temporary = pattern;
    int fd;
    do {
      fd = ::mkostemp(file.temporary.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      err = errno;
      break;
    }
    if (HoldNew(fd)) {
      file.handle = fd;
      return {};
    }
    (void)Close(fd);  // the clean-up that holds it removes it
  }
  file.temporary.clear();
  return FailureOf(err);
}

// How a file system without permission bits (FAT, exFAT) refuses to set them.
bool HoldsNoModes(int err) { return err == EPERM || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

bool HoldNew(int fd) {
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) return errno != EWOULDBLOCK;  // EWOULDBLOCK: a clean-up took it first
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

Failure BeginReplace(const std::string& name, bool executable, Replacement& file) {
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
  DIR* entries = ::opendir(file.directory.c_str());
  if (!entries) return;
  const int dirFd = ::dirfd(entries);
  const std::string_view own =
      std::string_view(file.temporary).substr(file.temporary.rfind('/') + 1);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (!IsTemporaryName(name) || name == own) continue;
    // Regular files only, each looked at without following a link and opened without waiting.
    struct stat named, opened;
    if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) ||
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
      continue;
    }
    const int fd =
        ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    // Unlocked: the save that made it is gone.
    if (::fstat(fd, &opened) == 0 && SameFile(named, opened) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(dirFd, entry->d_name, 0);
    }
    (void)Close(fd);
  }
  ::closedir(entries);
}

Failure WriteFile(FileHandle handle, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(handle, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailureOf(errno);
    }
    if (n == 0) return FailureOf(EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Failure CommitReplace(Replacement& file) {
  // Owner first: changing it clears set-user-ID bits that the mode then restores. A file
  // system without owners refuses it; the file is still whole.
  if (file.owner >= 0) {
    // Kept by the result, not a cast: a fortified build insists that it is looked at.
    [[maybe_unused]] const int given =
        ::fchown(file.handle, static_cast<uid_t>(file.owner), static_cast<gid_t>(file.group));
  }
  // Any other failure would leave a script that cannot run, or a file more open than it was.
  int err = 0;
  while (::fchmod(file.handle, static_cast<mode_t>(file.mode)) != 0) {
    if (errno == EINTR) continue;
    if (!HoldsNoModes(errno)) err = errno;
    break;
  }
  while (err == 0 && ::fsync(file.handle) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) err = errno;  // EINVAL: a file system that cannot flush
    break;
  }
  // The lock stays on a second descriptor until the rename: once unlocked, the file would be
  // another save's to clean up. The close still reports what it alone can tell.
  const int holder = ::fcntl(file.handle, F_DUPFD_CLOEXEC, 0);
  const int closed = Close(file.handle);
  file.handle = -1;
  if (err == 0) err = closed;
  if (err == 0 && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) err = errno;
  if (err != 0) (void)::unlink(file.temporary.c_str());
  if (holder >= 0) (void)Close(holder);
  file.temporary.clear();
  if (err != 0) return FailureOf(err);
  FlushDirectory(file.directory);
  return {};
}

void AbandonReplace(Replacement& file) {
  if (file.handle >= 0 && !file.temporary.empty()) (void)Close(file.handle);
  file.handle = -1;
  if (!file.temporary.empty()) (void)::unlink(file.temporary.c_str());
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

}  // namespace orvandel::platform
