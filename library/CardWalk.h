// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "card/CardTree.h"
#include "platform/Descriptor.h"

// The walk over a card shared by the check and the removal: folders opened from the card
// root's descriptor, nothing followed through a link.
namespace orvandel::library {

using WalkEntry = card::CardEntry;

// The folder's entries as card::ListCardFolder gives them; none where it cannot be read.
inline std::vector<WalkEntry> ListFolder(int fd, bool status = true) {
  std::vector<WalkEntry> entries;
  (void)card::ListCardFolder(fd, entries, status);
  return entries;
}

// 0 where the folder open as fd can be listed, else why not.
int CheckListable(int fd);

struct OpenedPath {
  platform::Descriptor root;  // the card root
  platform::Descriptor fd;    // the folder below it, where every part could be opened
  struct stat rootSt {};
  std::string refusal;  // why not, as a whole sentence, where fd is closed
};

// folder below the card root opened part by part from the root's descriptor: refused where a
// part is "..", the path is absolute, a part is a link or no folder, or lies on another file
// system than the card's.
OpenedPath OpenBelowRoot(const std::string& cardRoot, const std::string& folder);

}  // namespace orvandel::library
