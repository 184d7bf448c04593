// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/Replacement.h"

namespace orvandel {

// Writes one file byte for byte through a small buffer. The bytes go to a temporary file
// beside the target, which takes the name only once it is whole: a failure at any call
// leaves the name as it was, removes the temporary file and raises OutputError, so nothing
// stays open after it.
class TextOutputFile {
 public:
  static constexpr std::size_t kBufferSize = 128;
  static constexpr std::size_t kMaxNameLength = 259;

  enum class Kind { Plain, Executable };

  TextOutputFile() = default;
  // Names are taken inside folder; an empty folder is the current directory.
  explicit TextOutputFile(std::string folder) : folder_(std::move(folder)) {}
  TextOutputFile(const TextOutputFile&) = delete;
  TextOutputFile& operator=(const TextOutputFile&) = delete;
  ~TextOutputFile();

  // Starts replacing the named file, or creating it. The name is used as given; a link is
  // followed to the file it leads to. Only a regular file that may be written is replaced.
  void Open(const std::string& name, Kind kind = Kind::Plain);
  void Write(std::string_view text);
  // Writes out the buffer and puts the whole file in place of the name.
  void Close();

  const std::string& Name() const { return name_; }

 private:
  [[noreturn]] void Fail(const FileFailure& failure);
  void Flush();

  std::string folder_;
  std::string name_;
  bool open_ = false;
  Replacement file_;
  std::vector<std::string> cleaned_;  // directories rid of killed saves' files, once each
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace orvandel
