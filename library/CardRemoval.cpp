// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CardRemoval.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "card/CardPlan.h"
#include "library/CardWalk.h"
#include "platform/AsciiCase.h"
#include "platform/PathParts.h"
#include "platform/TemporaryEntries.h"

namespace orvandel::library {

namespace {

// Removes one game's folder from a card, with all refusals settled before the first deletion.
// RemoveCardGame opens the folder, runs FindCardGames afresh to see what depends on it, lets
// Survey look through the tree, and then has RemoveTree delete it from the parent's descriptor. A
// refusal before that point throws RemovalRefused, a stop after it RemovalFailed, so the caller
// can tell an untouched card from a half-emptied folder. The remaining functions word the question
// and the result.
std::string Normal(const std::string& folder) {
  std::string joined;
  for (const std::string& part : platform::PathParts(folder)) {
    joined += (joined.empty() ? "" : "/") + part;
  }
  return joined;
}

// Whether inner is outer or lies below it, as FAT compares names.
bool AtOrBelow(const std::string& inner, const std::string& outer) {
  // The character after the shared part decides. For outer \"games/doom\", \"games/doom/wads\" has
  // a slash at index 10 and lies below, while \"games/doom2\" has a \"2\" there and does not. An
  // empty outer is the root, which holds everything.
  if (inner.size() < outer.size()) return false;
  if (!SameIgnoringAsciiCase(std::string_view(inner).substr(0, outer.size()), outer)) return false;
  return inner.size() == outer.size() || outer.empty() || inner[outer.size()] == '/';
}

std::string Counted(std::size_t files, std::uint64_t bytes) {
  return std::to_string(files) + (files == 1 ? " file, " : " files, ") + card::ByteText(bytes);
}

// What the folder holds that the removal must not meet, looked over before anything goes.
void Survey(int fd, dev_t device, const std::string& below, std::string& refusal) {
  for (const WalkEntry& entry : ListFolder(fd)) {
    if (!refusal.empty()) return;
    const std::string shown = below + "/" + entry.name;
    const mode_t mode = entry.st.st_mode;
    if (S_ISDIR(mode)) {
      if (entry.st.st_dev != device) {
        refusal = shown + " is another file system mounted there";
        return;
      }
      const platform::Descriptor sub(
          ::openat(fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub) {
        refusal = shown + " cannot be opened: " + std::strerror(errno);
        return;
      }
      // ListFolder would show an unreadable folder as empty, and whatever it holds would go
      // unexamined.
      if (const int err = CheckListable(sub.get())) {
        refusal = shown + " cannot be read: " + std::strerror(err);
        return;
      }
      Survey(sub.get(), device, shown, refusal);
    } else if (!S_ISREG(mode) && !S_ISLNK(mode)) {
      const char* kind = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
      refusal = shown + " is " + std::string(kind) + ", neither a file nor a folder";
      return;
    }
  }
}

}  // namespace

Removed RemoveCardGame(const std::string& cardRoot, const std::string& folder,
                       const RemovalOptions& options) {
  // Always throws, and the code below relies on that: after refuse, game is known to be set and
  // above.fd to be open.
  const auto refuse = [&](const std::string& why) {
    throw RemovalRefused("Nothing was removed: " + why);
  };
  OpenedPath opened = OpenBelowRoot(cardRoot, folder);
  // A closed root means the card itself could not be read, and that sentence is passed on without
  // the prefix.
  if (!opened.root) throw RemovalRefused(opened.refusal);
  if (!opened.refusal.empty()) refuse(opened.refusal);
  const std::string target = Normal(folder);
  if (target.empty()) refuse("the card root is not one game's folder.");

  std::vector<CardGame> games;
  try {
    // Searched anew and not taken from the caller, so the decision rests on what the card holds
    // now. The pointers into games stay valid because the vector is not changed afterwards.
    games = FindCardGames(cardRoot);
  } catch (const CardUnreadable& unreadable) {
    throw RemovalRefused(unreadable.what());
  }
  const CardGame* game = nullptr;
  for (const CardGame& g : games) {
    // A match on the folder itself is the game to remove, the first of them where several scripts
    // share it. Any other game at or below the target would be deleted along with it, so it
    // refuses.
    if (SameIgnoringAsciiCase(g.folder, target)) {
      if (!game) game = &g;
    } else if (AtOrBelow(g.folder, target)) {
      refuse("another game lies below " + target + ", in " + g.folder + ".");
    }
  }
  if (!game) refuse(target + " holds no launch script at its top.");
  // The game's own script is tested too: a game that keeps its DOSBox inside its own folder is
  // refused just as one that other games start from.
  for (const CardGame& g : games) {
    if (g.dosBoxDir && AtOrBelow(*g.dosBoxDir, target)) {
      refuse("the launch script " + Normal(g.folder + "/" + g.script) + " names " + *g.dosBoxDir +
             " as its DIRROOT, the folder of the DOSBox it starts.");
    }
  }

  std::string refusal;
  // Reads through the descriptor opened at the start, the same folder that is compared with the
  // parent's entry further down.
  Survey(opened.fd.get(), opened.rootSt.st_dev, game->folder, refusal);
  if (!refusal.empty()) refuse(refusal + ".");

  std::vector<std::string> scripts;
  for (const CardGame& g : games) {
    // Several scripts in one folder are separate entries in games, and each of their names has to
    // be held back to the end.
    if (&g == game || g.folder == game->folder) scripts.push_back(g.script);
  }
  // The folder is removed from its parent's descriptor, walked again from the root.
  const std::size_t slash = game->folder.rfind('/');
  // \"dosbox/games/doom\" gives the parent \"dosbox/games\" and the name \"doom\". A game directly
  // below the root has the parent \"\", which opens the root itself.
  const std::string parent = slash == std::string::npos ? "" : game->folder.substr(0, slash);
  const std::string name = game->folder.substr(slash == std::string::npos ? 0 : slash + 1);
  OpenedPath above = OpenBelowRoot(cardRoot, parent);
  if (!above.fd) refuse(above.refusal);
  struct stat st, own;
  // RemoveTree goes by name, while the survey went by descriptor. Equal device and inode numbers
  // show that the name still leads to the surveyed folder; if it was renamed or replaced in
  // between, nothing is removed.
  if (::fstatat(above.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(opened.fd.get(), &own) != 0 || st.st_ino != own.st_ino || st.st_dev != own.st_dev) {
    refuse(game->folder + " changed on the card meanwhile.");
  }
  platform::StrictRemoval how;
  how.device = opened.rootSt.st_dev;
  // Compares bare names with exact case. scripts is captured by reference and has to outlive the
  // RemoveTree call.
  how.last = [&scripts](std::string_view entry) {
    return std::find(scripts.begin(), scripts.end(), entry) != scripts.end();
  };
  how.beforeRemoval = options.beforeRemoval;
  if (const int err = platform::RemoveTree(above.fd.get(), name, how)) {
    throw RemovalFailed("The removal of " + game->folder + " stopped: " + std::strerror(err) +
                        ". What is left of it stays in " + game->folder + ".");
  }
  // The figures come from the search before the removal, as there is nothing left to count.
  return {game->folder, game->files, game->bytes};
}

std::string RemovalQuestion(const CardGame& game) {
  return "Remove " + game.folder + " from the card: " + Counted(game.files, game.bytes) +
         "? This cannot be undone.";
}

std::string RemovedMessage(const Removed& removed) {
  return "Removed " + removed.folder + " from the card: " + Counted(removed.files, removed.bytes) +
         ".";
}

}  // namespace orvandel::library
