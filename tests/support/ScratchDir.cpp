// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScratchDir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace orvandel::test {

namespace fs = std::filesystem;

// Creates a uniquely named folder and makes it the current one; destruction returns to the
// previous folder and deletes the tree.
ScratchDir::ScratchDir(const fs::path& under) : previous_(fs::current_path()) {
  std::string pattern = (under / "orvandel-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  // Tests take write bits away; give them back so everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  // The loop above visits what lies below path_, so the top folder needs its own turn.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path MemoryBacked() {
  return fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

}  // namespace orvandel::test
