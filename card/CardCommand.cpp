// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardCommand.h"

#include <unistd.h>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "reading/LoadGameConfig.h"

namespace orvandel::card {

namespace {

void Say(std::FILE* err, const std::string& text) {
  std::size_t at = 0;
  while (at <= text.size()) {
    const auto end = std::min(text.find('\n', at), text.size());
    std::fprintf(err, "orvandel: %s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

}  // namespace

int RunCardCommand(const std::string& cardRoot, const std::string& folder, Replacing replacing,
                   std::FILE* err) {
  const std::string shown = folder.empty() ? "." : folder;
  LoadedGameConfig loaded;
  try {
    loaded = LoadGameConfig(folder);
  } catch (const FolderUnreadable& unreadable) {
    Say(err, "cannot open '" + shown + "': " + unreadable.reason());
    return 1;
  }
  if (!loaded.found || loaded.script.empty()) {
    Say(err, "'" + shown + "' holds no save with a launch script: save the game there first.");
    return 1;
  }
  try {
    CardPlan plan = PlanCardCopy(folder, loaded.settings, cardRoot);
    for (const CardQuestion& question : plan.questions) Say(err, "warning: " + question.text);
    CopyOptions options;
    options.replaceChanged = replacing == Replacing::All;
    if (replacing == Replacing::Older) ReplaceOlder(plan.files);
    const bool terminal = ::isatty(::fileno(err)) == 1;
    if (terminal) {
      options.progress = [err](const CardProgress& p) {
        std::fprintf(err, "\r\033[Kcopying %zu of %zu files, %s of %s%s%s", p.filesDone + 1,
                     p.filesTotal, ByteText(p.bytesDone).c_str(), ByteText(p.bytesTotal).c_str(),
                     p.current.empty() ? "" : ": ", p.current.c_str());
        std::fflush(err);
      };
    }
    const CopyResult result = CopyToCard(plan, options);
    if (terminal) std::fputs("\r\033[K", err);
    if (!result.keptNames.empty()) {
      Say(err, std::string(replacing == Replacing::Older ? "kept the card's newer versions of "
                                                         : "kept the card's other versions of ") +
                   ListedNames(result.keptNames) + " (--replace replaces them)");
    }
    Say(err, EndMessage(plan, result));
    return 0;
  } catch (const CardRefused& refused) {
    Say(err, refused.what());
  } catch (const CardCopyFailed& failed) {
    if (::isatty(::fileno(err)) == 1) std::fputs("\r\033[K", err);
    Say(err, failed.what());
    Say(err, failed.CopiedSentence());
  }
  return 1;
}

}  // namespace orvandel::card
