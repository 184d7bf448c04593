// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/TemporaryEntries.h"

// A game's archive unpacked into a folder of its own: every entry checked before anything is
// written, the files written into a hidden folder beside the target through its descriptors and
// renamed into place at the end, so that a cut unpack leaves no half game.
namespace orvandel::unpack {

// FAT holds no larger file.
inline constexpr std::uint64_t kLargestFile = 0xFFFFFFFFull;
// The hidden folder an unpack writes into, beside its target.
inline constexpr platform::NameShape kUnpackShape{".orvandel-unpack-", 6};

// Why an archive was not unpacked (an entry refused, a damaged archive, a failed write); nothing
// was left behind.
class UnpackFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UnpackOptions {
  // Asked between blocks of the data; true stops the unpack, leaving nothing.
  std::function<bool()> cancelled;
  // The bytes written so far, and those the listing gave (0 where it gave none).
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Called before each change on disk (a folder made, a file created, a block written, the
  // rename), so that a test can stop the unpack at any of them.
  std::function<void()> beforeWrite;
};

struct Unpacked {
  bool cancelled = false;
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

// Unpacks archive into folder, which is made (with its missing parents) or must be an empty
// folder. Raises UnpackFailed.
Unpacked Unpack(const std::string& archive, const std::string& folder,
                const UnpackOptions& options = {});

// Removes from the folder parent the hidden folders of unpacks that were cut (killed): only
// names of kUnpackShape that no live unpack holds.
void RemoveCutUnpacks(const std::string& parent);

}  // namespace orvandel::unpack
