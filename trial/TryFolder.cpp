// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/TryFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "platform/Descriptor.h"
#include "platform/ReadWrite.h"
#include "platform/TemporaryEntries.h"
#include "trial/DosBoxBinds.h"

namespace orvandel {

namespace {

// Deeper folders than this that DOSBox made stay; the next start's clean-up meets them again.
constexpr int kDeepestRemoved = 32;

// A base folder goes into dosbox.conf as a line's text: it must hold nothing DOSBox reads
// otherwise (a line break, the mount line's quote, a batch file's "%", a byte it drops).
bool CarriedAsIs(std::string_view path) {
  // A relative path is refused too, so the next choice is taken. The cast matters where char is
  // signed: a UTF-8 byte such as 0xC3 would be -61, count as below 0x20 and rule out the path of
  // an accented folder name.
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
    // An unset, empty, relative or uncarriable value falls through to the next variable. Whether
    // the folder exists is not looked at here, so a TMPDIR naming a missing folder makes the
    // constructor raise TryError instead of moving on.
    if (dir && CarriedAsIs(dir)) return dir;
  }
  return "/tmp";
}

int OpenFolder(int base, const char* name) {
  // O_NOFOLLOW keeps the emptying inside the try's folder: a link put in place of a subfolder
  // fails to open and is not entered.
  return ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what is in the folder, through its descriptor; links are removed, not followed.
void EmptyFolder(int folder, int depth) {
  // A buffer on the stack and getdents64 stand in for opendir, which allocates. Each level of
  // recursion has its own: depths 32 down to 0 make 33 buffers, 132 KiB at the deepest. The
  // alignment is for the records, which are read in place.
  alignas(dirent64) char buffer[4096];
  // Removing entries while a folder is read can make the reading skip others, so it is read again
  // from the start until a pass removes nothing. Entries that cannot be removed leave the flag
  // false, so they do not keep the loop going.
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
        // Linux answers EISDIR for a folder and POSIX names EPERM, which may also mean a file that
        // may not be removed; that one then fails to open as a folder and is skipped. At depth 0 a
        // subfolder stays, and so do the folders above it, no longer empty.
        if ((errno != EISDIR && errno != EPERM) || depth == 0) continue;
        const int sub = OpenFolder(folder, name);
        if (sub < 0) continue;
        EmptyFolder(sub, depth - 1);
        ::close(sub);
        // Counts as progress only when the subfolder really went; counting one that still holds
        // something would repeat the passes without end.
        if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

}  // namespace

void RemoveFolderWhole(int base, const char* name, int folder) {
  EmptyFolder(folder, kDeepestRemoved);
  struct stat named {
  }, held{};
  // Inode numbers are unique only within one device, so both must match. If the emptying left
  // anything, the removal fails and the folder stays.
  if (::fstatat(base, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(folder, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    ::unlinkat(base, name, AT_REMOVEDIR);
  }
}

TryFolder::TryFolder() {
  const std::string root = TemporaryRoot();
  platform::Descriptor base(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!base) {
    throw TryError("No folder for the try could be made in " + root + ": " + std::strerror(errno));
  }
  platform::RandomLetters random;
  platform::MadeEntry made =
      platform::MakeHeld(base.get(), TryFolder::kShape, platform::EntryKind::Folder, 0700, random);
  if (!made.fd) {
    throw TryError("No folder for the try could be made in " + root + ": " +
                   (made.error == EAGAIN ? std::string("other starts kept taking it")
                                         : std::strerror(made.error)));
  }
  // Built before the name is moved out of made on the next line.
  path_ = root + "/" + made.name;
  name_ = std::move(made.name);
  base_ = std::move(base);
  lock_ = std::move(made.fd);
}

TryFolder::~TryFolder() {
  // An empty path marks a folder already released, whose removal is someone else's.
  if (path_.empty()) return;
  // Removal comes before Release because it works through both descriptors, and the lock stays
  // held meanwhile.
  RemoveFolderWhole(base_.get(), name_.c_str(), lock_.get());
  Release();
}

void TryFolder::Release() {
  lock_.Close();
  base_.Close();
  path_.clear();
  name_.clear();
}

void WriteTryFiles(const GameSettings& settings, const std::string& saveFolder,
                   const std::string& folder) {
  // Comes first, so that settings refused here leave no file behind; the lines of all three files
  // are also built before the first is opened.
  CheckSettings(settings);
  const std::pair<std::string, std::vector<std::string>> files[] = {
      {kEmulatorConfigName,
       EmulatorConfigLines(settings, {saveFolder, folder + "/" + kMapperFileName})},
      {settings.GameName, LaunchScriptLines(settings)},
      {kMapperFileName, TryMapperLines(settings)},
  };
  const platform::Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) {
    throw TryError("The try's folder " + folder + " cannot be opened: " + std::strerror(errno));
  }
  for (const auto& [name, lines] : files) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    // O_EXCL makes a name already present an error, never an overwrite, so a folder can be filled
    // only once.
    platform::Descriptor fd(::openat(dir.get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    int error = fd ? platform::WriteAll(fd.get(), text.data(), text.size()) : errno;
    if (fd) {
      const int closed = fd.Close();
      // An error reported on closing counts as a failed write, but does not hide an earlier one.
      if (error == 0) error = closed;
    }
    if (error != 0) {
      throw TryError("The try's file " + folder + "/" + name +
                     " could not be written: " + std::strerror(error));
    }
  }
}

void RemoveStaleTryFolders() {
  // Looks only below the root this start would use itself; folders made under another TMPDIR are
  // not met. A root that cannot be opened is passed over silently, as the clean-up is no condition
  // for a try.
  const platform::Descriptor base(
      ::open(TemporaryRoot().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (base) {
    platform::RemoveLeftovers(base.get(), TryFolder::kShape, platform::EntryKind::Folder, {},
                              ::geteuid());
  }
}

}  // namespace orvandel
