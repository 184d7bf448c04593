// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/Descriptor.h"

namespace orvandel::card {

// A file of the save folder as the plan saw it: where it is below the folder, with no link on
// the way, and which file it was.
struct SourceFile {
  std::string path;  // below the save folder: for a link inside it, the file it leads to
  dev_t device = 0;
  ino_t inode = 0;
};

// Opens the file again from the save folder's descriptor, each part of its path without
// following a link and without blocking (a FIFO swapped in answers at once), and checks that
// it is the regular file the plan saw, of the size it saw. Empty on success, else why not.
std::string OpenSource(int saveFolder, const SourceFile& file, std::uint64_t size,
                       platform::Descriptor& opened);

// "/proc/self/fd/N": the folder by its descriptor, for what takes only a path.
std::string DescriptorPath(int fd);

}  // namespace orvandel::card
