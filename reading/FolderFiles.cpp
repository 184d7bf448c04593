// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "reading/LoadGameConfig.h"

namespace orvandel::reading {

namespace {

using State = FileBytes::State;

FileBytes Failed(State state, int err = 0) {
  FileBytes file;
  file.state = state;
  if (err != 0) file.reason = std::strerror(err);
  return file;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads until the end or until want bytes are there; false with errno on failure.
bool ReadUpTo(int fd, std::string& bytes, std::size_t want) {
  while (bytes.size() < want) {
    const std::size_t had = bytes.size();
    bytes.resize(want);
    const ssize_t n = ::read(fd, bytes.data() + had, want - had);
    if (n < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) return false;
    if (n == 0) break;
  }
  return true;
}

// Reads to the end, or until most bytes are there, the buffer sized by the expected size.
bool ReadAll(int fd, std::string& bytes, std::size_t expected, std::size_t most) {
  std::size_t want = std::min(std::max(expected, bytes.size()) + 1, most);
  while (true) {
    if (!ReadUpTo(fd, bytes, want)) return false;
    if (bytes.size() < want || want == most) return true;
    want = std::min(want * 2, most);
  }
}

}  // namespace

Folder::Folder(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw FolderUnreadable(path, std::strerror(errno));
  // Listing needs the read bit, opening a file in it the search bit.
  if (::faccessat(fd_, ".", X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    ::close(fd_);
    throw FolderUnreadable(path, std::strerror(err));
  }
  const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (!dir) {
    const int err = errno;
    if (listing >= 0) ::close(listing);
    ::close(fd_);
    throw FolderUnreadable(path, std::strerror(err));
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names_.emplace_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) {
    ::close(fd_);
    throw FolderUnreadable(path, std::strerror(err));
  }
  std::sort(names_.begin(), names_.end());
}

Folder::~Folder() { ::close(fd_); }

FileBytes Folder::Read(const std::string& name, std::size_t limit, HeadCheck wanted) const {
  struct stat st;
  if (::fstatat(fd_, name.c_str(), &st, 0) != 0) {
    const int err = errno;
    // A link that leads nowhere is there, yet cannot be read.
    if (err == ENOENT && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return Failed(State::Missing);
    }
    return Failed(State::Unreadable, err);
  }
  if (!S_ISREG(st.st_mode)) return Failed(State::NotRegular);
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return Failed(State::TooLarge);
  // Without waiting, should the name have become a FIFO since.
  const Descriptor fd(::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failed(State::Unreadable, errno);
  if (::fstat(fd.get(), &st) != 0) return Failed(State::Unreadable, errno);
  if (!S_ISREG(st.st_mode)) return Failed(State::NotRegular);

  FileBytes file;
  file.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  if (wanted) {
    if (!ReadUpTo(fd.get(), file.bytes, kHeadSize)) return Failed(State::Unreadable, errno);
    if (!wanted(file.bytes)) return Failed(State::NotWanted);
  }
  // One byte past the limit tells a file that grew since it was looked at.
  if (!ReadAll(fd.get(), file.bytes, static_cast<std::size_t>(st.st_size), limit + 1)) {
    return Failed(State::Unreadable, errno);
  }
  if (file.bytes.size() > limit) return Failed(State::TooLarge);
  file.state = State::Read;
  return file;
}

}  // namespace orvandel::reading
