// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "library/CardGames.h"

namespace orvandel::library {

// A removal refused before anything was removed; the text is the whole message.
class RemovalRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A removal that stopped part way: what is left stays in the game's folder.
class RemovalFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Removed {
  std::string folder;  // below the card root, as the card spells it
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

struct RemovalOptions {
  std::function<void()> beforeRemoval;  // for the tests: before each unlinkat
};

// Removes the game in cardRoot/folder and everything below it, and nothing else: refused (with
// nothing removed) where the folder holds no launch script at its top, another game lies below
// it, a game's launch script names it (or a folder below it) as its DIRROOT, its path leaves
// the card, or it holds anything but files, links and folders of the card's file system. The
// launch scripts go last, so that a removal cut short leaves a folder the next check lists.
Removed RemoveCardGame(const std::string& cardRoot, const std::string& folder,
                       const RemovalOptions& options = {});

// "Remove dosbox/games/doom from the card: 214 files, 12.5 MB? This cannot be undone."
std::string RemovalQuestion(const CardGame& game);

// "Removed dosbox/games/doom from the card: 214 files, 12.5 MB."
std::string RemovedMessage(const Removed& removed);

}  // namespace orvandel::library
