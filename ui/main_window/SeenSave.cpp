// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/SeenSave.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Descriptor.h"

namespace orvandel::ui {

namespace {

// An empty name stands for the current directory. O_PATH needs no read permission on the folder
// and is enough for the fstat and fstatat calls made on it.
platform::Descriptor OpenFolder(const std::string& folder) {
  return platform::Descriptor(
      ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// A file replaced by a rename shows in the inode, one rewritten in place in its size or times. The
// change time also catches a modification time that was set back; a mere change of mode counts as
// a difference too.
bool SeenSave::Identity::operator==(const Identity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

// A link is followed, as the save follows it to replace what it leads to; a folder under the
// name is no save's file, and the save refuses it.
bool SeenSave::Identify(int folder, const std::string& name, Identity& identity) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, 0) != 0 || S_ISDIR(status.st_mode)) return false;
  // The values stand in the order of Identity's fields.
  identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  return true;
}

void SeenSave::Take(const std::string& folder, const std::vector<std::string>& names) {
  // Reset first: if the folder cannot be opened, nothing counts as seen, and Unseen then reports
  // whichever of the names it finds.
  taken_ = false;
  files_.clear();
  const platform::Descriptor dir = OpenFolder(folder);
  struct stat status {};
  if (!dir || ::fstat(dir.get(), &status) != 0) return;
  taken_ = true;
  folderDevice_ = status.st_dev;
  folderInode_ = status.st_ino;
  for (const std::string& name : names) {
    Identity identity;
    // A name that is absent now gets no entry, so a file that appears under it later is unseen.
    if (!name.empty() && Identify(dir.get(), name, identity)) files_[name] = identity;
  }
}

bool SeenSave::Unseen(const std::string& folder, const std::vector<std::string>& names) const {
  const platform::Descriptor dir = OpenFolder(folder);
  struct stat status {};
  if (!dir || ::fstat(dir.get(), &status) != 0) return false;  // the save says why
  // Compared by device and inode, so another spelling of the path is still the same folder.
  const bool same = taken_ && status.st_dev == folderDevice_ && status.st_ino == folderInode_;
  for (const std::string& name : names) {
    Identity now;
    // A file that has gone since is passed over, as there is nothing left to replace.
    if (name.empty() || !Identify(dir.get(), name, now)) continue;
    const auto seen = files_.find(name);
    if (!same || seen == files_.end() || !(seen->second == now)) return true;
  }
  return false;
}

}  // namespace orvandel::ui
