#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output/PlatformFile.h"

namespace orvandel::platform {

namespace {

int CodeOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
      return 112;
    case ENAMETOOLONG:
      return 206;
    case EIO:
      return 1117;
    default:
      return err;
  }
}

}  // namespace

CreateResult CreateFile(const std::string& name) {
  if (name.find('\0') != std::string::npos) return {-1, 3};  // the system would see another name
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, CodeOf(errno)};
  return {fd, 0};
}

int WriteFile(FileHandle handle, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(handle, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return CodeOf(errno);
    }
    if (n == 0) return CodeOf(EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void MakeExecutable(FileHandle handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return;
  mode_t mask = ::umask(0);
  ::umask(mask);
  // A file system without permission bits refuses; the script is still whole.
  (void)::fchmod(handle, 0755 & ~mask);
}

int CloseFile(FileHandle handle) {
  // After EINTR the descriptor is already released on Linux: retrying could close another one.
  if (::close(handle) != 0 && errno != EINTR) return CodeOf(errno);
  return 0;
}

}  // namespace orvandel::platform
