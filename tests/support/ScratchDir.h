// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace orvandel::test {

// A fresh temporary directory (below under) made the current directory for the lifetime of
// the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::filesystem::path& under = std::filesystem::temp_directory_path());
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Memory-backed storage where there is some, so that flushing to disk costs nothing.
std::filesystem::path MemoryBacked();

}  // namespace orvandel::test
