// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The games on a card: every folder holding a launch script, found by its content as the
// reader finds one in a save folder, and checked as the handheld would start it. Nothing here
// writes to the card.
namespace orvandel::library {

struct CardGame {
  std::string folder;         // below the card root, as the card spells it; "" for the root itself
  std::string script;         // the launch script's name in the folder
  bool dosBox = true;         // false: a menu script of another program, listed but not checked
  std::uint64_t bytes = 0;    // of the files in and below the folder
  std::size_t files = 0;      // links counted as files
  std::int64_t modified = 0;  // the latest change in and below the folder, in ns since the epoch
  // Each problem in words that say what is wrong and where; none when the game is sound.
  std::vector<std::string> problems;
  // Temporary files a cut-short copy or save left, below the folder.
  std::vector<std::string> leftovers;
  // The folder below the card root the script names as DIRROOT, where it can be read.
  std::optional<std::string> dosBoxDir;

  // "ok", or the problems joined by "; ".
  std::string State() const;
};

// A card root that cannot be opened or listed: one message naming it.
class CardUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FindOptions {
  // Without sizes only the files are counted, as the listing gives their kind: no file is
  // looked at, and bytes and modified stay 0.
  bool sizes = true;
  // Each game as soon as the walk has left its folder, from the walking thread.
  std::function<void(const CardGame&)> found;
  // Each folder the walk enters, with the files seen so far.
  std::function<void(std::size_t files)> progress;
  // Asked at each folder; true stops the walk where it is.
  std::function<bool()> cancelled;
};

// The games on the card at cardRoot, sorted by folder, then script. A folder below the root
// that cannot be read is skipped; the root itself raises CardUnreadable. Follows no link and
// enters no other file system.
std::vector<CardGame> FindCardGames(const std::string& cardRoot, const FindOptions& options = {});

// Removes the temporary files listed for the game, taking only names of their exact shape
// that no live copy or save holds. Gives how many were listed before.
std::size_t RemoveLeftovers(const std::string& cardRoot, const CardGame& game);

}  // namespace orvandel::library
