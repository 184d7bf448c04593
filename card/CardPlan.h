// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "card/CardSource.h"
#include "card/CardTree.h"
#include "model/GameSettings.h"
#include "platform/Descriptor.h"
#include "platform/FatNames.h"

namespace orvandel::card {

// FAT's limits, kept whatever the card's file system says: the card goes into a GP2X.
inline constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;  // 4 GiB - 1
// MAX_PATH (260) less the drive ("X:\") and the closing NUL.
inline constexpr std::size_t kMaxPathBelowRoot = 256;
inline constexpr std::size_t kMaxNameLength = platform::kMaxFatNameLength;

// One file of the save folder and where it goes.
struct CardFile {
  enum class State {
    New,       // the card has no file of that name
    Same,      // the card's holds the same bytes: not written again
    Changed,   // the card's differs: replaced only where the user agrees
    GameFile,  // dosbox.conf, mapper.txt or the launch script, differing: always replaced
  };
  SourceFile source;     // in the save folder
  std::string relative;  // below the game folder, as the card spells it ("DATA/LEVEL1.DAT")
  std::string target;    // the full path on the card, for messages: nothing opens it by path
  std::uint64_t size = 0;
  bool executable = false;
  State state = State::New;
  std::int64_t modified = 0;  // the save folder's, in nanoseconds since the epoch
  // The card's file of that name, where it holds one.
  std::uint64_t cardSize = 0;
  std::int64_t cardModified = 0;
  bool replace = false;  // Changed: the user chose this computer's version
};

// Which of two versions of a file was modified later.
enum class Newer { Neither, SaveFolder, Card };

// FAT keeps modification times in local time to 2 seconds, and its drivers round either way:
// times less than 2 seconds apart are the same time.
Newer WhichIsNewer(std::int64_t saveFolderNs, std::int64_t cardNs);
inline Newer WhichIsNewer(const CardFile& file) {
  return WhichIsNewer(file.modified, file.cardModified);
}

// Chooses this computer's version of each Changed file whose card version is older.
void ReplaceOlder(std::vector<CardFile>& files);

// What the user is asked before anything is written; none is a refusal.
struct CardQuestion {
  enum class Kind {
    FolderCase,  // a folder of the destination exists under another case
    NoEmulator,  // no dosbox beside the DosBox Directory
    NoProgram,   // DOS would not find the Game Executable
  };
  Kind kind;
  std::string text;  // what is wrong; the window asks "Copy anyway?" after it
};

struct CardPlan {
  // The save folder as the plan walked it: the copy reads every file from it, whatever the
  // current directory or the folder's path has become since.
  std::shared_ptr<const platform::Descriptor> saveFolder;
  std::string cardRoot;
  std::shared_ptr<const CardRoot> root;  // resolved once: the copy walks from it
  std::string gameName;                  // how the end message names the game
  std::string launchScript;              // its name in the save folder
  std::string destination;  // below the card root, as the card spells it: "dosbox/games/doom"
  std::string folder;       // the destination's full path, for messages
  std::vector<std::string> newFolders;  // to be made, outermost first, below the card root
  std::vector<CardFile> files;          // in the order they are written: the game's own first
  std::size_t gameOwnFiles = 0;         // how many come before the three files
  std::vector<CardQuestion> questions;
  // Free bytes where the system knows them, and the bytes the copy takes there.
  bool spaceKnown = false;
  std::uint64_t freeBytes = 0;
  std::uint64_t neededBytes = 0;

  // The files of the card that differ from the save folder's and are not the three files.
  std::vector<std::string> ChangedNames() const;
};

// What goes where, checked before anything is written: everything in saveFolder that a save
// and the game own, bound for cardRoot/<DosBoxDir>/<GameDir>/. Raises CardRefused.
CardPlan PlanCardCopy(const std::string& saveFolder, const GameSettings& settings,
                      const std::string& cardRoot);
// The same from the save folder's descriptor, opened before anything could move it.
CardPlan PlanCardCopy(std::shared_ptr<const platform::Descriptor> saveFolder,
                      const std::string& shownFolder, const GameSettings& settings,
                      const std::string& cardRoot);

// Raises CardRefused when the plan's card is known to have less free space than needed.
void CheckFits(const CardPlan& plan, std::uint64_t needed);

// The names joined for a message: the first ten, then how many more.
std::string ListedNames(const std::vector<std::string>& names);

// A size for a message: "512 bytes", "1.5 MB".
std::string ByteText(std::uint64_t bytes);

}  // namespace orvandel::card
