// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "model/GameSettings.h"
#include "trial/TryErrors.h"

namespace orvandel {

// A try's own folder: private (0700), below TMPDIR, the session's XDG_RUNTIME_DIR or /tmp,
// never the save folder. It is locked for as long as a descriptor of it stays open anywhere,
// so a later start can tell a folder whose try has ended from one still in use.
class TryFolder {
 public:
  static constexpr const char* kPrefix = "orvandel-try-";

  // Raises TryError.
  TryFolder();
  // Removes the folder and what is in it, unless released.
  ~TryFolder();
  TryFolder(const TryFolder&) = delete;
  TryFolder& operator=(const TryFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The descriptor that holds the lock; whoever inherits it keeps the folder in use.
  int LockDescriptor() const { return lock_; }
  // From now on someone else removes the folder; closes this process's hold on the lock.
  void Release();

 private:
  std::string path_;
  int lock_ = -1;
};

// Writes the three files of a try into folder, as Save writes them, except that dosbox.conf
// mounts saveFolder as C: and names folder's mapper.txt by its absolute path.
void WriteTryFiles(const GameSettings& settings, const std::string& saveFolder,
                   const std::string& folder);

// Removes the folders of tries that ended without removing their own (their watcher was
// killed). Folders of other users and folders still in use stay.
void RemoveStaleTryFolders();

}  // namespace orvandel
