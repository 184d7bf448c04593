// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/Folder.h"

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

// These are string literals, so the pointer kept in FileBytes::kind outlives the object that holds
// it.
const char* KindOfType(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return "a directory";
    case DT_FIFO:
      return "a FIFO";
    case DT_SOCK:
      return "a socket";
    case DT_CHR:
    case DT_BLK:
      return "a device";
    default:
      return "not a regular file";
  }
}

FileBytes NotRegular(unsigned char type) {
  FileBytes file = Failed(State::NotRegular);
  file.kind = KindOfType(type);
  return file;
}

// Puts a stat mode into the listing's DT_ terms, so that NotRegular words a type the same way
// whether readdir or stat told it.
unsigned char TypeOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISFIFO(mode)) return DT_FIFO;
  if (S_ISSOCK(mode)) return DT_SOCK;
  if (S_ISCHR(mode)) return DT_CHR;
  if (S_ISBLK(mode)) return DT_BLK;
  return S_ISREG(mode) ? DT_REG : DT_UNKNOWN;
}

}  // namespace

Folder::Folder(const std::string& path) : path_(path) {
  // opendir opens without waiting, and only a directory.
  dir_ = ::opendir(path.c_str());
  if (!dir_) throw FolderUnreadable(path, std::strerror(errno));
  // The descriptor belongs to dir_: closedir closes it too, so it must not be closed on its own.
  fd_ = ::dirfd(dir_);
  // Listing needs the read bit, opening a file in it the search bit.
  if (::faccessat(fd_, ".", X_OK, AT_EACCESS) != 0) {
    // closedir may change errno, so it is saved first. The destructor does not run for a
    // constructor that throws, so the directory is closed here.
    const int err = errno;
    ::closedir(dir_);
    throw FolderUnreadable(path, std::strerror(err));
  }
}

void Folder::List() {
  // readdir returns null both at the end and on an error, and sets errno only for the error. It is
  // cleared before each call, since push_back may leave a value in it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir_)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries_.push_back({std::string(name), entry->d_type});
    errno = 0;
  }
  if (errno != 0) {
    const int err = errno;
    // The constructor has finished by now, so the destructor closes dir_ and nothing is closed
    // here.
    throw FolderUnreadable(path_, std::strerror(err));
  }
}

Folder::~Folder() { ::closedir(dir_); }

// Entries are unsorted, hence the linear search. Before List has run no name is found, so Read by
// name gives Missing. The pointer holds until entries_ changes.
const Folder::Entry* Folder::Find(const std::string& name) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.name == name; });
  return found == entries_.end() ? nullptr : &*found;
}

FileBytes Folder::Read(const std::string& name, std::size_t limit, HeadCheck wanted) const {
  const Entry* entry = Find(name);
  return entry ? Read(*entry, limit, wanted) : Failed(State::Missing);
}

FileBytes Folder::Read(const Entry& entry, std::size_t limit, HeadCheck wanted) const {
  const std::string& name = entry.name;
  // The listing tells a regular file, and what is certainly none, without asking again; a link
  // is followed.
  struct stat st;
  if (entry.type != DT_REG) {
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return NotRegular(entry.type);
    // Flags of 0 follow the link, so a link to nothing gives Unreadable with ENOENT's text, not
    // Missing.
    if (::fstatat(fd_, name.c_str(), &st, 0) != 0) return Failed(State::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) return NotRegular(TypeOfMode(st.st_mode));
  }
  // Without waiting, should the name have become a FIFO since.
  const platform::Descriptor fd(
      ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failed(State::Unreadable, errno);
  // Asked of the open descriptor, not the name: this covers an entry listed as DT_REG, which
  // skipped the stat above, and a name replaced since.
  if (::fstat(fd.get(), &st) != 0) return Failed(State::Unreadable, errno);
  if (!S_ISREG(st.st_mode)) return NotRegular(TypeOfMode(st.st_mode));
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

// Empty also when the name is not listed, is no link, or a stat fails, so an empty result alone
// does not show that the link may be followed.
std::optional<uid_t> Folder::ForeignLinkOwner(const std::string& name) const {
  const Entry* entry = Find(name);
  if (!entry) return std::nullopt;
  const unsigned char type = entry->type;
  struct stat link, folder;
  if ((type != DT_LNK && type != DT_UNKNOWN) ||
      ::fstatat(fd_, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode) ||
      ::fstat(fd_, &folder) != 0 || platform::MayFollowLink(link, folder, ::geteuid())) {
    return std::nullopt;
  }
  return link.st_uid;
}

}  // namespace orvandel::reading
