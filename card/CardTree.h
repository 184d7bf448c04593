// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "output/Replacement.h"

// The card's tree walked by descriptors from its root: a FAT card holds no links, so below the
// root none is followed, whatever it is and whoever made it. What writes, lists or removes on
// a card goes through here.
namespace orvandel::card {

// A copy that cannot be made as asked; nothing was written. The text is the whole message.
class CardRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The card's root folder, resolved once, as a save resolves a name: through links only this
// user may follow (platform/LinkTrust.h). Every walk of the card starts from its descriptor.
class CardRoot {
 public:
  // Raises CardRefused where path is no folder, a link another user owns leads there, or it is
  // read-only or may not be written.
  static std::shared_ptr<const CardRoot> Open(const std::string& path);

  const std::string& path() const { return path_; }
  const OpenedFolder& folder() const { return folder_; }

 private:
  CardRoot() = default;
  std::string path_;
  OpenedFolder folder_;
};

// "dosbox/games/doom is a link: a card holds none; it is not followed."
std::string LinkRefusal(const std::vector<std::string>& shown);

// One entry of a card folder, as it is: a link is a link.
struct CardEntry {
  std::string name;
  struct stat st {};
};

// The entries of the card folder open as folder, but "." and "..", each with its status; an
// entry gone since the listing is left out. Without status, only folders and entries of a kind
// the listing does not give are looked at (the rest get st_mode's type bits only). Gives false
// with errno set where the folder cannot be read.
bool ListCardFolder(int folder, std::vector<CardEntry>& entries, bool status = true);

// A folder of the card's entries, listed once through its descriptor and found by name as FAT
// finds them: the same spelling, else the same name folded (platform/FatNames.h).
class CardListing {
 public:
  CardListing() = default;  // a folder not on the card yet: empty
  // Gives false with errno set where the folder cannot be read.
  bool Read(int folder);
  const CardEntry* Find(std::string_view name) const;

 private:
  std::vector<CardEntry> entries_;
  std::unordered_map<std::string, std::size_t> exact_, folded_;
};

// What one step of a walk found.
enum class CardStep { Folder, Missing, Link, NotFolder, Failed };

// Opens name in from as a folder of the card, following no link; errno set on Failed.
CardStep OpenCardFolder(const OpenedFolder& from, const std::string& name, OpenedFolder& to);

// The folder relative names below from (the card's spelling, "dosbox/games/doom"), walked part
// by part with no link followed, each missing part made (mkdirat) where make is set. shownFrom
// is from's own name below the card root, for the messages.
struct CardWalk {
  OpenedFolder folder;  // reached, where failure is empty
  std::string failure;  // the whole sentence
  bool link = false;    // the failure is a link on the way
};
CardWalk WalkCard(const OpenedFolder& from, std::string_view relative, std::string_view shownFrom,
                  bool make);

}  // namespace orvandel::card
