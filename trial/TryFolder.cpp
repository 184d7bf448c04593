// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/TryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "output/GameFiles.h"

namespace orvandel {

namespace {

namespace fs = std::filesystem;

// TMPDIR where the user set one; else the session's runtime folder, private and in memory,
// where writing the files durably costs no flush to disk; else /tmp.
std::string TemporaryRoot() {
  for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    const char* dir = std::getenv(variable);
    if (dir && dir[0] == '/') return dir;
  }
  return "/tmp";
}

}  // namespace

TryFolder::TryFolder() {
  std::string pattern = TemporaryRoot() + "/" + kPrefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    throw TryError("No folder for the try could be made in " + TemporaryRoot() + ": " +
                   std::strerror(errno));
  }
  path_ = pattern;
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
    const int error = errno;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
    throw TryError("The try's folder " + path_ + " could not be locked: " + std::strerror(error));
  }
}

TryFolder::~TryFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  ::close(lock_);
}

void TryFolder::Release() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
}

void WriteTryFiles(const GameSettings& settings, const std::string& saveFolder,
                   const std::string& folder) {
  WriteGameFiles(settings, {saveFolder, folder + "/" + kMapperFileName}, folder);
}

void RemoveStaleTryFolders() {
  std::error_code ec;
  for (auto it = fs::directory_iterator(TemporaryRoot(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with(TryFolder::kPrefix)) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code removeError;
      fs::remove_all(it->path(), removeError);
    }
    ::close(fd);
  }
}

}  // namespace orvandel
