// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvandel::card {

// Reopens a file found earlier by walking its relative path one part at a time from an open folder
// descriptor, then compares what was opened with the recorded device, inode and size. The result
// goes out through opened, and the returned text is empty on success. The comparison runs on the
// open descriptor, so a later rename cannot change which file was checked.
std::string OpenSource(int saveFolder, const SourceFile& file, std::uint64_t size,
                       platform::Descriptor& opened) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  platform::Descriptor at;  // the part's folder, where it is not the save folder
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = file.path.find('/', from);
    const bool last = slash == std::string::npos;
    const std::string part = file.path.substr(from, last ? std::string::npos : slash - from);
    platform::Descriptor next(
        ::openat(at ? at.get() : saveFolder, part.c_str(), kFlags | (last ? 0 : O_DIRECTORY)));
    if (!next) {
      // ELOOP comes from O_NOFOLLOW meeting a link, ENOTDIR from a folder part that is none now,
      // ENXIO from a socket.
      if (errno == ELOOP || errno == ENOTDIR || errno == ENXIO) {
        return "it is no longer what the copy checked (a link or another kind of entry stands "
               "in its place)";
      }
      return std::strerror(errno);
    }
    if (last) {
      opened = std::move(next);
      break;
    }
    at = std::move(next);
    from = slash + 1;
  }
  struct stat st;
  if (::fstat(opened.get(), &st) != 0) return std::strerror(errno);
  // A FIFO opens without error and is turned away here.
  if (!S_ISREG(st.st_mode) || st.st_dev != file.device || st.st_ino != file.inode) {
    opened.Reset();
    return "it is no longer the file the copy checked";
  }
  if (static_cast<std::uint64_t>(st.st_size) != size) {
    opened.Reset();
    return "its size changed after the copy checked it";
  }
  return {};
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace orvandel::card
