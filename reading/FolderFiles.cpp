// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Descriptor.h"
#include "platform/LinkTrust.h"
#include "platform/ReadWrite.h"
#include "reading/LoadGameConfig.h"

namespace orvandel::reading {

namespace {

using State = FileBytes::State;

// A first read large enough for a whole launch script as Save writes it.
constexpr std::size_t kFirstRead = 4096;

FileBytes Failed(State state, int err = 0) {
  FileBytes file;
  file.state = state;
  if (err != 0) file.reason = std::strerror(err);
  return file;
}

}  // namespace

Folder::Folder(const std::string& path) {
  // opendir opens without waiting, and only a directory.
  dir_ = ::opendir(path.c_str());
  if (!dir_) throw FolderUnreadable(path, std::strerror(errno));
  fd_ = ::dirfd(dir_);
  // Listing needs the read bit, opening a file in it the search bit.
  if (::faccessat(fd_, ".", X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    ::closedir(dir_);
    throw FolderUnreadable(path, std::strerror(err));
  }
  std::vector<std::pair<std::string, unsigned char>> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(dir_)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.emplace_back(name, entry->d_type);
    errno = 0;
  }
  if (errno != 0) {
    const int err = errno;
    ::closedir(dir_);
    throw FolderUnreadable(path, std::strerror(err));
  }
  std::sort(entries.begin(), entries.end());
  for (auto& [name, type] : entries) {
    names_.push_back(std::move(name));
    types_.push_back(type);
  }
}

Folder::~Folder() { ::closedir(dir_); }

FileBytes Folder::Read(const std::string& name, std::size_t limit, HeadCheck wanted) const {
  const auto found = std::lower_bound(names_.begin(), names_.end(), name);
  if (found == names_.end() || *found != name) return Failed(State::Missing);
  const unsigned char type = types_[static_cast<std::size_t>(found - names_.begin())];
  // The listing tells a regular file, and what is certainly none, without asking again; a link
  // is followed.
  struct stat st;
  if (type != DT_REG) {
    if (type != DT_LNK && type != DT_UNKNOWN) return Failed(State::NotRegular);
    if (::fstatat(fd_, name.c_str(), &st, 0) != 0) return Failed(State::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) return Failed(State::NotRegular);
  }
  // Without waiting, should the name have become a FIFO since.
  const platform::Descriptor fd(
      ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failed(State::Unreadable, errno);
  if (::fstat(fd.get(), &st) != 0) return Failed(State::Unreadable, errno);
  if (!S_ISREG(st.st_mode)) return Failed(State::NotRegular);
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > limit) return Failed(State::TooLarge);

  FileBytes file;
  file.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  // A file that says it is empty may not be (some file systems' files): read to one byte past
  // the limit.
  const std::size_t want = size > 0 ? static_cast<std::size_t>(size) : limit + 1;
  if (wanted) {
    if (const int err = platform::ReadAppend(fd.get(), file.bytes, std::min(want, kFirstRead))) {
      return Failed(State::Unreadable, err);
    }
    if (!wanted(std::string_view(file.bytes).substr(0, kHeadSize))) return Failed(State::NotWanted);
  }
  if (const int err = platform::ReadAppend(fd.get(), file.bytes, want)) {
    return Failed(State::Unreadable, err);
  }
  if (file.bytes.size() > limit) return Failed(State::TooLarge);
  file.state = State::Read;
  return file;
}

std::optional<uid_t> Folder::ForeignLinkOwner(const std::string& name) const {
  const auto found = std::lower_bound(names_.begin(), names_.end(), name);
  if (found == names_.end() || *found != name) return std::nullopt;
  const unsigned char type = types_[static_cast<std::size_t>(found - names_.begin())];
  struct stat link, folder;
  if ((type != DT_LNK && type != DT_UNKNOWN) ||
      ::fstatat(fd_, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode) ||
      ::fstat(fd_, &folder) != 0 || platform::MayFollowLink(link, folder, ::geteuid())) {
    return std::nullopt;
  }
  return link.st_uid;
}

}  // namespace orvandel::reading
