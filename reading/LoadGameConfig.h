// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/GameSettings.h"
#include "output/Replacement.h"
#include "reading/Notes.h"

namespace orvandel {

namespace reading {
class Folder;
}

// An earlier save as read from its folder.
struct LoadedGameConfig {
  GameSettings settings;
  std::vector<Note> notes;
  std::string script;  // the launch script's file name, empty when none was taken
  // Whether the folder holds an earlier save at all: dosbox.conf, mapper.txt or a launch script.
  // Without one the settings are fresh and there are no notes.
  bool found = false;
  // Without a save: the names at the folder's top that are no folders, which proposals are
  // made from.
  std::vector<std::string> files;
  // The temporaries the folder's listing found, for the first save there (ReplaceRun::Listed).
  ListedTemporaries temporaries;
};

// A folder that cannot be listed or searched: one message, nothing read.
class FolderUnreadable : public std::runtime_error {
 public:
  FolderUnreadable(const std::string& path, const std::string& reason)
      : std::runtime_error("Cannot open the folder " + path + ": " + reason),
        path_(path),
        reason_(reason) {}
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// A folder opened for LoadGameConfig ("" is the current one), not yet listed: one that is not
// there or may not be listed or searched raises FolderUnreadable here. The rest of the reading,
// long beside a large game's files, may then run on another thread; it no longer depends on
// the path, nor on the current directory.
class ReadableFolder {
 public:
  explicit ReadableFolder(const std::string& folder);
  ReadableFolder(ReadableFolder&&) noexcept;
  ReadableFolder& operator=(ReadableFolder&&) noexcept;
  ~ReadableFolder();

 private:
  friend LoadedGameConfig LoadGameConfig(ReadableFolder folder, const std::string& preferredScript);
  std::unique_ptr<reading::Folder> folder_;
};

// Reads dosbox.conf, the launch script and mapper.txt of a folder. Whatever cannot be taken is
// a note, never an error; reading writes nothing. A script named by preferredScript is taken
// before any other launch script of the folder. Raises FolderUnreadable when the folder's
// entries cannot be read.
LoadedGameConfig LoadGameConfig(ReadableFolder folder, const std::string& preferredScript = {});
inline LoadedGameConfig LoadGameConfig(const std::string& folder,
                                       const std::string& preferredScript = {}) {
  return LoadGameConfig(ReadableFolder(folder), preferredScript);
}

}  // namespace orvandel
