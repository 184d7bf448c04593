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
#include <utility>

#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "platform/TemporaryEntries.h"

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
  const std::string root = TemporaryRoot();
  // Another start's clean-up may take the new folder before it is locked; then another is made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = root + "/" + kPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      throw TryError("No folder for the try could be made in " + root + ": " +
                     std::strerror(errno));
    }
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && platform::HoldNew(fd)) {
      path_ = std::move(pattern);
      lock_ = fd;
      return;
    }
    const int error = errno;
    if (fd >= 0 || error == ENOENT) {
      if (fd >= 0) ::close(fd);  // the clean-up that took it removes it
      continue;
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
    throw TryError("The try's folder " + pattern + " could not be locked: " + std::strerror(error));
  }
  throw TryError("No folder for the try could be made in " + root +
                 ": other starts kept taking it");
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
