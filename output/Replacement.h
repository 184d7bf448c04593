// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/TemporaryEntries.h"

// The file layer under TextOutputFile. Every failure carries an error code in the numbering
// the message table speaks, whatever the operating system underneath, and the system's own
// words for it.
namespace orvandel {

// A symbolic link on the way to a file that the saving user may not follow
// (platform/LinkTrust.h): the link as the walk reached it, and its owner.
struct ForeignLink {
  std::string name;
  uid_t owner = 0;
};

struct FileFailure {
  int code = 0;  // 0: no failure
  std::string reason;
  std::optional<ForeignLink> foreign;  // the failure is that link

  explicit operator bool() const { return code != 0; }
};

// The name of a file being written beside its target: the prefix and six letters or digits.
inline constexpr platform::NameShape kTemporaryShape{".orvandel-", 6};
inline constexpr std::string_view kTemporaryPrefix = kTemporaryShape.prefix;

constexpr bool IsTemporaryName(std::string_view name) { return kTemporaryShape.Matches(name); }

// The temporaries a listing of a folder found, and what tells whether that listing still
// holds: the folder, and the clock just before it began. A folder whose status last changed
// before that moment has had no entry made, removed or renamed since, so its first save in a
// run takes the leftovers from here instead of listing a large game's files again.
struct ListedTemporaries {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec before {};
  std::vector<std::string> names;
};

// Starts a listing of the folder open as fd: its identity and the clock, taken before.
ListedTemporaries BeginListing(int fd);
// What a listing adds of each name it finds.
void NoteListed(ListedTemporaries& listing, std::string_view name);

// What the replacements of one run share: the process's ids, asked once, the letters of the
// temporary names, and the folders already rid of what killed saves left.
class ReplaceRun {
 public:
  uid_t Uid() { return Ids().first; }
  gid_t Gid() { return Ids().second; }
  platform::RandomLetters& Random() { return random_; }

  // A folder, known by its device and inode, is cleaned at its first save in a run, and again
  // after a clean-up that found another save at work there, which may yet be killed.
  bool NeedsCleaning(const struct stat& folder) const;
  void Cleaned(const struct stat& folder, const platform::Cleaned& result);
  // A listing an opening of a folder made, for that folder's first clean-up.
  void Listed(ListedTemporaries listing) { listed_ = std::move(listing); }
  // That listing, once, where it is of this folder and still holds.
  std::optional<ListedTemporaries> TakeListing(const struct stat& folder);

  // A card's run: no link is followed, whoever made it, since a FAT card holds none.
  void FollowNoLinks() { followNoLinks_ = true; }
  bool FollowsLinks() const { return !followNoLinks_; }

 private:
  const std::pair<uid_t, gid_t>& Ids();

  std::optional<std::pair<uid_t, gid_t>> ids_;
  platform::RandomLetters random_;
  std::vector<std::pair<dev_t, ino_t>> cleaned_;
  std::optional<ListedTemporaries> listed_;
  bool followNoLinks_ = false;
};

// The folder the names are taken in, open for a run of replacements.
struct OpenedFolder {
  platform::Descriptor fd;
  struct stat st {};
};

// Opens the folder (the current directory when empty).
FileFailure OpenFolder(const std::string& path, OpenedFolder& folder);

// Opens the directory the name reaches from the folder, walked as BeginReplace walks it, so
// that a run of files in one directory is begun from it without walking the way each time.
FileFailure OpenWalkedFolder(const OpenedFolder& folder, const std::string& name, ReplaceRun& run,
                             OpenedFolder& walked);

// A file being written beside the one it is to replace.
struct Replacement {
  platform::Descriptor handle;     // the temporary file, held
  std::string temporary;           // its name in the target's directory
  platform::Descriptor directory;  // the target's directory, where it is not the folder
  int directoryFd = -1;            // the target's directory: directory's, or the folder's
  struct stat directorySt {};
  std::string target;    // the target's name in that directory
  unsigned mode = 0;     // permission bits it gets
  unsigned created = 0;  // the bits the system gave it at its creation
  long owner = -1;       // owner and group it keeps, -1 where nothing is to keep
  long group = -1;
};

// Follows the name from the folder as Begin would, and fails only at a link the user may not
// follow: the save checks every name so before it writes its first file.
FileFailure CheckLinks(const OpenedFolder& folder, const std::string& name, ReplaceRun& run);
// Follows links the user may follow, checks that the name is absent or a regular file this
// process may write, and creates the temporary file in the target's directory, held (locked)
// until it is committed or abandoned. Every step after the folder goes through a directory
// descriptor, so a link swapped in meanwhile redirects nothing. Opens nothing that can block.
// An executable file gets the execute bit wherever it has the read bit.
FileFailure BeginReplace(const OpenedFolder& folder, const std::string& name, bool executable,
                         ReplaceRun& run, Replacement& file);
// Writes the bytes, flushes the temporary file, closes it, renames it over the target and
// flushes the directory, so the file is on disk once it returns. On failure the temporary
// file is gone and the target as it was.
FileFailure CommitReplace(Replacement& file, std::string_view bytes);
// CommitReplace in two steps, for a run of files made durable together: the first writes the
// bytes and sets the bits, flushing the file only where asked, and keeps it held; the second
// renames it over the target, flushing the directory only where asked. Whoever skips a flush
// flushes the file system (FlushFileSystem), or where that fails each file (FlushFile), before
// relying on it. On failure either leaves the temporary file gone and the target as it was.
FileFailure FinishReplace(Replacement& file, std::string_view bytes, bool flush);
FileFailure RenameReplace(Replacement& file, bool flushFolder);
// fsync: 0, or the errno; a file system that cannot flush counts as flushed.
int FlushFile(int fd);
// Writes out the whole file system that holds fd, its files and directories, with one syncfs:
// true when it did and no write failed. False where it cannot tell: a write failed (maybe
// another program's), a FUSE driver (which syncfs does not reach) or a system whose syncfs
// reports no errors; each file is then flushed on its own, which names the one that failed.
bool FlushFileSystem(int fd);
// Closes and removes the temporary file.
void AbandonReplace(Replacement& file);
// Removes the temporary files in the target's directory that no live save holds: those of
// saves that were killed; at most once a run for each folder, as ReplaceRun keeps count.
void RemoveStaleTemporaries(const Replacement& file, ReplaceRun& run);
// The name as the user knows it, made absolute against the current directory.
std::string AbsoluteName(const std::string& name);

}  // namespace orvandel
