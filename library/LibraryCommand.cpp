// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryCommand.h"

#include "library/CardGames.h"
#include "library/CardRemoval.h"
#include "library/CopyFromCard.h"
#include "platform/FatNames.h"
#include "platform/ProgramMessages.h"

namespace orvandel::library {

// Runs three command-line jobs on the games of a card and turns each outcome into an exit status.
// The work is done by FindCardGames, RemoveCardGame, PlanCopyFromCard and CopyToCard; here their
// results become printed lines, and the exceptions caught become messages on err and status 1. An
// exception of any other type passes on to the caller. RunCopyFromCard takes no out stream, so
// even its success line goes to err.
int RunCheckCard(const std::string& cardRoot, std::FILE* out, std::FILE* err) {
  std::vector<CardGame> games;
  try {
    FindOptions options;
    options.sizes = false;  // not printed
    games = FindCardGames(cardRoot, options);
  } catch (const CardUnreadable& unreadable) {
    platform::SayLines(err, unreadable.what());
    return 1;
  }
  // Stays true when no game is found, so such a card prints nothing and gives 0.
  bool allOk = true;
  for (const CardGame& game : games) {
    const std::string state = game.State();
    // One game that is not ok settles the status, but the loop goes on so that the later games are
    // still listed.
    allOk = allOk && state == "ok";
    // A tab or a line break in a name would part the line where it does not end.
    std::fprintf(out, "%s\t%s\t%s\n",
                 game.folder.empty() ? "." : platform::PrintableName(game.folder).c_str(),
                 platform::PrintableName(game.script).c_str(), state.c_str());
  }
  std::fflush(out);
  return allOk ? 0 : 1;
}

int RunRemoveFromCard(const std::string& cardRoot, const std::string& folder, std::FILE* out,
                      std::FILE* err) {
  try {
    const Removed removed = RemoveCardGame(cardRoot, folder);
    std::fprintf(out, "%s\n", RemovedMessage(removed).c_str());
    return 0;
  } catch (const RemovalRefused& refused) {
    platform::SayLines(err, refused.what());
  } catch (const RemovalFailed& failed) {
    platform::SayLines(err, failed.what());
  }
  // Both handlers only print, so a refusal and a failure end in the same status.
  return 1;
}

int RunCopyFromCard(const std::string& cardRoot, const std::string& folder, const std::string& dest,
                    card::Replacing replacing, std::FILE* err) {
  try {
    card::CardPlan plan = PlanCopyFromCard(cardRoot, folder, dest);
    card::CopyOptions options;
    options.replaceChanged = replacing == card::Replacing::All;
    // Has to come before CopyToCard, which takes the plan as it then stands. For Older,
    // replaceChanged stays false, since only All sets it.
    if (replacing == card::Replacing::Older) card::ReplaceOlder(plan.files);
    const card::CopyResult result = card::CopyToCard(plan, options);
    // Kept files are no failure: they are named on err and the status is still 0.
    if (!result.keptNames.empty()) {
      platform::SayLines(err, std::string(replacing == card::Replacing::Older
                                              ? "kept this computer's newer versions of "
                                              : "kept this computer's other versions of ") +
                                  card::ListedNames(result.keptNames) +
                                  " (--replace replaces them)");
    }
    platform::SayLines(err, CopiedBackMessage(plan, result));
    return 0;
  } catch (const card::CardRefused& refused) {
    platform::SayLines(err, refused.what());
  } catch (const card::CardCopyFailed& failed) {
    platform::SayLines(err, failed.what());
    platform::SayLines(err, failed.CopiedSentence());
  }
  return 1;
}

}  // namespace orvandel::library
