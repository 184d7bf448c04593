// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "model/GameSettings.h"
#include "platform/Descriptor.h"
#include "platform/TemporaryEntries.h"
#include "trial/TryErrors.h"

namespace orvandel {

// A try's own folder: private (0700), below TMPDIR, the session's XDG_RUNTIME_DIR or /tmp
// (the first whose path a dosbox.conf line can carry as it is), never the save folder. It is
// locked for as long as a descriptor of it stays open anywhere, so a later start can tell a
// folder whose try has ended from one still in use. Everything in it is the try's: it goes
// whole, through descriptors, never by its path again.
class TryFolder {
 public:
  // The prefix and six random letters or digits: the only names a clean-up takes.
  static constexpr platform::NameShape kShape{"orvandel-try-", 6};

  // Raises TryError.
  TryFolder();
  // Removes the folder and what is in it, unless released.
  ~TryFolder();
  TryFolder(const TryFolder&) = delete;
  TryFolder& operator=(const TryFolder&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  // The folder's own descriptor, which holds the lock; whoever inherits it keeps the folder in
  // use.
  int LockDescriptor() const { return lock_.get(); }
  // The descriptor of the folder it is in.
  int BaseDescriptor() const { return base_.get(); }
  // From now on someone else removes the folder; closes this process's descriptors.
  void Release();

 private:
  std::string path_;
  std::string name_;
  platform::Descriptor base_;
  platform::Descriptor lock_;
};

// Removes the folder named name in base, whose descriptor is folder, with everything in it:
// links are removed, not followed, and the name goes only while it is still that folder.
// Allocates nothing, unlike platform::RemoveTree: the watcher, a child forked from a program
// that may run threads, removes the folder with it.
void RemoveFolderWhole(int base, const char* name, int folder);

// Writes the three files of a try into folder, with the lines Save writes, except that
// dosbox.conf mounts saveFolder as C: and names folder's mapper.txt by its absolute path, and
// mapper.txt binds the rest of the keyboard too (TryMapperLines).
// They live only while DOSBox runs: written whole, not flushed to disk. Raises InvalidSettings
// as Save does, or TryError.
void WriteTryFiles(const GameSettings& settings, const std::string& saveFolder,
                   const std::string& folder);

// Removes the folders of tries that ended without removing their own (their watcher was
// killed). Folders of other users, folders still in use and names a try does not make stay.
void RemoveStaleTryFolders();

}  // namespace orvandel
