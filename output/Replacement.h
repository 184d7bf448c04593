// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Descriptor.h"
#include "platform/TemporaryEntries.h"

// The file layer under TextOutputFile. Every failure carries an error code in the numbering
// the message table speaks, whatever the operating system underneath, and the system's own
// words for it.
namespace orvandel {

struct FileFailure {
  int code = 0;  // 0: no failure
  std::string reason;

  explicit operator bool() const { return code != 0; }
};

// The name of a file being written beside its target: the prefix and six letters or digits.
inline constexpr platform::NameShape kTemporaryShape{".orvandel-", 6};
inline constexpr std::string_view kTemporaryPrefix = kTemporaryShape.prefix;

constexpr bool IsTemporaryName(std::string_view name) { return kTemporaryShape.Matches(name); }

// A file being written beside the one it is to replace.
struct Replacement {
  platform::Descriptor handle;  // the file being written, held
  std::string temporary;        // its name in folder
  std::string target;           // what it replaces: the name, or the file a link leads to
  std::string directory;        // the target's, where the temporary file is
  platform::Descriptor folder;  // that directory, open
  unsigned mode = 0;            // permission bits it gets
  long owner = -1;              // owner and group it keeps, -1 where nothing is to keep
  long group = -1;
};

// Resolves a link, checks that the name is absent or a regular file this process may write,
// and creates the temporary file in the target's directory, held (locked) until it is
// committed or abandoned. Opens nothing that can block. An executable file gets the execute
// bit wherever it has the read bit.
FileFailure BeginReplace(const std::string& name, bool executable, Replacement& file);
// Writes all bytes, continuing short writes.
FileFailure WriteFile(const platform::Descriptor& handle, const char* data, std::size_t size);
// Flushes the temporary file to disk, closes it, renames it over the target and flushes the
// directory. On failure the temporary file is gone and the target as it was.
FileFailure CommitReplace(Replacement& file);
// Closes and removes the temporary file.
void AbandonReplace(Replacement& file);
// Removes the temporary files in the file's directory that no live save holds: those of
// saves that were killed.
void RemoveStaleTemporaries(const Replacement& file);
// The name as the user knows it, made absolute against the current directory.
std::string AbsoluteName(const std::string& name);

}  // namespace orvandel
