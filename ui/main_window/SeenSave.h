// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace orvandel::ui {

// The files of a save as the window last saw them in the save folder, at an open or at its own
// save: one found there otherwise (a start over another save, another program's save since) is
// one the window did not open, which a save must not replace unasked.
class SeenSave {
 public:
  // Takes the files under names in folder as they are now, and forgets the others.
  void Take(const std::string& folder, const std::vector<std::string>& names);
  // Whether any of names in folder is there but not as last taken, or the folder is not the
  // one taken.
  bool Unseen(const std::string& folder, const std::vector<std::string>& names) const;

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Identity& other) const;
  };
  static bool Identify(int folder, const std::string& name, Identity& identity);

  bool taken_ = false;
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  std::map<std::string, Identity> files_;
};

}  // namespace orvandel::ui
