// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/Replacement.h"

namespace orvandel {

// Writes one file byte for byte. The bytes are gathered in memory and go, in one write, to a
// temporary file beside the target, which takes the name only once it is whole: a failure at
// any call leaves the name as it was, removes the temporary file and raises OutputError, so
// nothing stays open after it.
class TextOutputFile {
 public:
  static constexpr std::size_t kMaxNameLength = 259;

  enum class Kind { Plain, Executable };

  // Names are taken in the current directory. Without a run it shares nothing with other
  // files' saves.
  explicit TextOutputFile(ReplaceRun* run = nullptr) : run_(run ? run : &ownRun_) {}
  TextOutputFile(const TextOutputFile&) = delete;
  TextOutputFile& operator=(const TextOutputFile&) = delete;
  ~TextOutputFile();

  // Raises OutputError where one of the names leads through a link the user may not follow
  // (owned by another user), before anything is written; other faults wait for their Open.
  void RefuseForeignLinks(const std::vector<std::string>& names);
  // Starts replacing the named file, or creating it. The name is used as given; a link the
  // user may follow is followed to the file it leads to. Only a regular file that may be
  // written is replaced.
  void Open(const std::string& name, Kind kind = Kind::Plain);
  void Write(std::string_view text);
  // Writes the file and puts it whole in place of the name.
  void Close();

  const std::string& Name() const { return name_; }

 private:
  [[noreturn]] void Fail(const FileFailure& failure);
  const OpenedFolder& Folder();

  ReplaceRun ownRun_;
  ReplaceRun* run_;
  OpenedFolder opened_;
  std::string name_;
  bool open_ = false;
  Replacement file_;
  std::string bytes_;
};

}  // namespace orvandel
