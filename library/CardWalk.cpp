// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CardWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/PathParts.h"

namespace orvandel::library {

// Opens folders on a card without leaving it, and tells why where that fails. OpenBelowRoot goes
// down one part at a time, each opened relative to the one before, and returns either an open fd
// or a sentence in refusal. CheckListable finds the read errors that ListFolder drops. It opens
// \".\" anew because closedir closes the descriptor it was given, and the caller's fd must stay
// open with its position unmoved.
int CheckListable(int fd) {
  const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return errno;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    const int err = errno;
    ::close(own);
    return err;
  }
  // readdir gives null both at the end and on an error, and only errno tells them apart. It is
  // saved before closedir, which may change it.
  errno = 0;
  const bool read = ::readdir(dir) != nullptr || errno == 0;
  const int err = errno;
  ::closedir(dir);
  return read ? 0 : err;
}

OpenedPath OpenBelowRoot(const std::string& cardRoot, const std::string& folder) {
  OpenedPath opened;
  opened.root.Reset(::open(cardRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.root || ::fstat(opened.root.get(), &opened.rootSt) != 0) {
    opened.refusal = "The card " + cardRoot + " cannot be read: " + std::strerror(errno) + ".";
    // Closing root tells callers that the card itself failed and not a folder on it.
    opened.root.Close();
    return opened;
  }
  if (folder.starts_with('/')) {
    opened.refusal = folder + " is not a folder below the card root.";
    return opened;
  }
  const auto parts = platform::PathParts(folder);
  // Looked for in all parts before any is opened, so \"a/../b\" is refused although it would end
  // inside the card.
  for (const std::string& part : parts) {
    if (part == "..") {
      opened.refusal = folder + " leaves the card: it holds \"..\".";
      return opened;
    }
  }
  // With no parts the loop does not run, and the result is the root folder under a descriptor of
  // its own.
  platform::Descriptor at(::dup(opened.root.get()));
  std::string walked;
  for (const std::string& part : parts) {
    walked += (walked.empty() ? "" : "/") + part;
    struct stat st;
    if (::fstatat(at.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      opened.refusal = "The card holds no folder " + walked + ": " + std::strerror(errno) + ".";
      return opened;
    }
    if (S_ISLNK(st.st_mode)) {
      opened.refusal = walked + " on the card is a link: nothing is followed through one.";
      return opened;
    }
    if (!S_ISDIR(st.st_mode)) {
      opened.refusal = walked + " on the card is not a folder.";
      return opened;
    }
    if (st.st_dev != opened.rootSt.st_dev) {
      opened.refusal = walked + " is on another file system than the card's.";
      return opened;
    }
    platform::Descriptor next(
        ::openat(at.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat now;
    // The entry could be swapped between the look and the open. The same inode and device show
    // that the folder opened is the one that passed the checks above.
    if (!next || ::fstat(next.get(), &now) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
      opened.refusal = walked + " on the card cannot be opened" +
                       (next ? std::string(": it changed meanwhile.")
                             : ": " + std::string(std::strerror(errno)) + ".");
      return opened;
    }
    at = std::move(next);
  }
  // Set only after the last part, so a path that failed midway does not hand out the folder
  // reached so far.
  opened.fd = std::move(at);
  return opened;
}

}  // namespace orvandel::library
