// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/TryFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "output/GameFiles.h"
#include "output/PlatformFile.h"
#include "trial/WriteAll.h"

namespace orvandel {

namespace {

constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameRandomLength = 6;
// Deeper folders than this that DOSBox made stay; the next start's clean-up meets them again.
constexpr int kDeepestRemoved = 32;

// A base folder goes into dosbox.conf as a line's text: it must hold nothing DOSBox reads
// otherwise (a line break, the mount line's quote, a batch file's "%", a byte it drops).
bool CarriedAsIs(std::string_view path) {
  return path.starts_with('/') && std::none_of(path.begin(), path.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7f || c == '"' || c == '%';
         });
}

// TMPDIR where the user set one; else the session's runtime folder, private and in memory;
// else /tmp.
std::string TemporaryRoot() {
  for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
    const char* dir = std::getenv(variable);
    if (dir && CarriedAsIs(dir)) return dir;
  }
  return "/tmp";
}

int OpenFolder(int base, const char* name) {
  return ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what is in the folder, through its descriptor; links are removed, not followed.
void EmptyFolder(int folder, int depth) {
  alignas(dirent64) char buffer[4096];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(folder, 0, SEEK_SET) != 0) return;
    for (ssize_t n; (n = ::getdents64(folder, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name)) continue;
        if (::unlinkat(folder, name, 0) == 0) {
          removed = true;
          continue;
        }
        if ((errno != EISDIR && errno != EPERM) || depth == 0) continue;
        const int sub = OpenFolder(folder, name);
        if (sub < 0) continue;
        EmptyFolder(sub, depth - 1);
        ::close(sub);
        if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

}  // namespace

bool TryFolder::IsTryFolderName(std::string_view name) {
  if (name.size() != kPrefix.size() + kNameRandomLength || !name.starts_with(kPrefix)) {
    return false;
  }
  const std::string_view random = name.substr(kPrefix.size());
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return kNameLetters.find(c) != std::string_view::npos; });
}

void RemoveFolderWhole(int base, const char* name, int folder) {
  EmptyFolder(folder, kDeepestRemoved);
  struct stat named {
  }, held{};
  if (::fstatat(base, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(folder, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    ::unlinkat(base, name, AT_REMOVEDIR);
  }
}

TryFolder::TryFolder() {
  const std::string root = TemporaryRoot();
  const int base = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) {
    throw TryError("No folder for the try could be made in " + root + ": " + std::strerror(errno));
  }
  // Another start's clean-up may take the new folder before it is locked; then another is made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kNameRandomLength];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) continue;
    std::string name(kPrefix);
    for (const unsigned char r : random) name += kNameLetters[r % kNameLetters.size()];
    if (::mkdirat(base, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      const int error = errno;
      ::close(base);
      throw TryError("No folder for the try could be made in " + root + ": " +
                     std::strerror(error));
    }
    const int fd = OpenFolder(base, name.c_str());
    if (fd >= 0 && platform::HoldNew(fd)) {
      base_ = base;
      lock_ = fd;
      name_ = std::move(name);
      path_ = root + "/" + name_;
      return;
    }
    const int error = errno;
    if (fd >= 0 || error == ENOENT) {
      if (fd >= 0) ::close(fd);  // the clean-up that took it removes it
      continue;
    }
    ::unlinkat(base, name.c_str(), AT_REMOVEDIR);
    ::close(base);
    throw TryError("The try's folder " + root + "/" + name +
                   " could not be locked: " + std::strerror(error));
  }
  ::close(base);
  throw TryError("No folder for the try could be made in " + root +
                 ": other starts kept taking it");
}

TryFolder::~TryFolder() {
  if (path_.empty()) return;
  RemoveFolderWhole(base_, name_.c_str(), lock_);
  Release();
}

void TryFolder::Release() {
  for (int* fd : {&lock_, &base_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  path_.clear();
  name_.clear();
}

void WriteTryFiles(const GameSettings& settings, const std::string& saveFolder,
                   const std::string& folder) {
  CheckSettings(settings);
  const std::pair<std::string, std::vector<std::string>> files[] = {
      {kEmulatorConfigName,
       EmulatorConfigLines(settings, {saveFolder, folder + "/" + kMapperFileName})},
      {settings.GameName, LaunchScriptLines(settings)},
      {kMapperFileName, MapperLines(settings)},
  };
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    throw TryError("The try's folder " + folder + " cannot be opened: " + std::strerror(errno));
  }
  for (const auto& [name, lines] : files) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    const int fd =
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, text.data(), text.size());
    const int error = errno;
    if ((fd >= 0 && ::close(fd) != 0) || !written) {
      ::close(dir);
      throw TryError("The try's file " + folder + "/" + name +
                     " could not be written: " + std::strerror(written ? errno : error));
    }
  }
  ::close(dir);
}

void RemoveStaleTryFolders() {
  const std::string root = TemporaryRoot();
  const int base = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) return;
  std::vector<std::string> names;
  if (DIR* listing = ::fdopendir(::fcntl(base, F_DUPFD_CLOEXEC, 0))) {
    while (const dirent* entry = ::readdir(listing)) {
      if (TryFolder::IsTryFolderName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
  }
  for (const auto& name : names) {
    const int fd = OpenFolder(base, name.c_str());
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveFolderWhole(base, name.c_str(), fd);
    }
    ::close(fd);
  }
  ::close(base);
}

}  // namespace orvandel
