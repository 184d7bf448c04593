// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CopyFromCard.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "library/CardWalk.h"
#include "reading/LoadGameConfig.h"

namespace orvandel::library {

namespace {

// Plans a copy of a game from the card to a folder elsewhere and words the outcome.
// PlanCopyFromCard checks the path on the card, loads the game's config, makes the folders above
// the destination and lets PlanCardCopy draw up the plan; the copying itself is left to the
// caller. Failures met here are thrown as CardRefused.
void MakeFolders(const std::string& path) {
  std::string made;
  std::size_t at = 0;
  while (at < path.size()) {
    // Searching from at + 1 skips the slash just handled: \"/a/b\" gives \"/a\", then \"/a/b\".
    const std::size_t slash = std::min(path.find('/', at + 1), path.size());
    made = path.substr(0, slash);
    at = slash;
    if (made.empty() || made == "/") continue;
    if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) {
      throw card::CardRefused("The folder " + made + " cannot be made: " + std::strerror(errno) +
                              ".");
    }
  }
}

}  // namespace

card::CardPlan PlanCopyFromCard(const std::string& cardRoot, const std::string& folder,
                                const std::string& dest) {
  const OpenedPath opened = OpenBelowRoot(cardRoot, folder);
  // The opened folder serves as a check that the path holds no \"..\" or link; the loading below
  // goes by path.
  if (!opened.fd) throw card::CardRefused(opened.refusal);
  const std::string source = cardRoot + "/" + folder;
  LoadedGameConfig loaded;
  try {
    loaded = LoadGameConfig(source);
  } catch (const FolderUnreadable& unreadable) {
    throw card::CardRefused(unreadable.what());
  }
  if (loaded.script.empty()) {
    throw card::CardRefused(folder + " on the card holds no launch script.");
  }
  // Trailing slashes go first, or the last part, which becomes GameDir, would be empty. \"/doom\"
  // gives the parent \"/\" and the name \"doom\"; plain \"doom\" gives the parent \".\".
  std::string target = dest;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const std::size_t slash = target.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  GameSettings settings = loaded.settings;
  settings.GameName = loaded.script;
  settings.DosBoxDir.clear();
  settings.GameDir = target.substr(slash == std::string::npos ? 0 : slash + 1);
  // Done before planning, so parent exists when PlanCardCopy gets it. The folders stay if the
  // planning then throws.
  MakeFolders(parent);
  card::CardPlan plan = card::PlanCardCopy(source, settings, parent);
  // Those questions are the card's: the check tells them for the game on it.
  plan.questions.clear();
  return plan;
}

std::string CopiedBackMessage(const card::CardPlan& plan, const card::CopyResult& result) {
  if (result.cancelled) {
    return "The copy was cancelled: " + std::to_string(result.copied.size()) + " of " +
           std::to_string(result.copied.size() + result.notCopied.size()) + " files are in " +
           plan.folder + ".";
  }
  std::string text = plan.gameName + " is in " + plan.folder + ": " +
                     std::to_string(result.replaced) + (result.replaced == 1 ? " file" : " files") +
                     " replaced, " + std::to_string(result.added) + " added, " +
                     std::to_string(result.kept) + " kept";
  // Named only when there are some, while zero replaced, added or kept files are still spelled
  // out.
  if (result.unchanged > 0) text += ", " + std::to_string(result.unchanged) + " unchanged";
  return text + ".";
}

}  // namespace orvandel::library
