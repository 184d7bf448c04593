// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardCommand.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "platform/ProgramMessages.h"
#include "reading/LoadGameConfig.h"

namespace orvandel::card {

namespace {

// Set from a signal handler, so a flag of the process.
volatile std::sig_atomic_t stopAsked = 0;

void AskStop(int) { stopAsked = 1; }

// While the copy runs, SIGINT and SIGTERM are Cancel: the files written so far are finished and
// named, the one being written abandoned with its temporary, and the message said. Once each: a
// second one ends the program as it would have (a later copy clears what that leaves).
class StopOnSignals {
 public:
  StopOnSignals() {
    stopAsked = 0;
    struct sigaction stop {};
    stop.sa_handler = AskStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &stop, &int_);
    ::sigaction(SIGTERM, &stop, &term_);
  }
  ~StopOnSignals() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGTERM, &term_, nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  bool Asked() const { return stopAsked != 0; }

 private:
  struct sigaction int_ {
  }, term_{};
};

}  // namespace

int RunCardCommand(const std::string& cardRoot, const std::string& folder, Replacing replacing,
                   std::FILE* err) {
  const std::string shown = folder.empty() ? "." : folder;
  LoadedGameConfig loaded;
  try {
    loaded = LoadGameConfig(folder);
  } catch (const FolderUnreadable& unreadable) {
    platform::SayLines(err, "cannot open '" + shown + "': " + unreadable.reason());
    return 1;
  }
  if (!loaded.found || loaded.script.empty()) {
    platform::SayLines(
        err, "'" + shown + "' holds no save with a launch script: save the game there first.");
    return 1;
  }
  try {
    CardPlan plan = PlanCardCopy(folder, loaded.settings, cardRoot);
    for (const CardQuestion& question : plan.questions)
      platform::SayLines(err, "warning: " + question.text);
    CopyOptions options;
    options.replaceChanged = replacing == Replacing::All;
    if (replacing == Replacing::Older) ReplaceOlder(plan.files);
    const StopOnSignals signals;
    options.cancelled = [&signals] { return signals.Asked(); };
    const bool terminal = ::isatty(::fileno(err)) == 1;
    if (terminal) {
      options.progress = [err](const CardProgress& p) {
        // filesDone counts the files written: the one being written is the next.
        std::fprintf(err, "\r\033[Kcopying %zu of %zu files, %s of %s%s%s",
                     std::min(p.filesDone + 1, p.filesTotal), p.filesTotal,
                     ByteText(p.bytesDone).c_str(), ByteText(p.bytesTotal).c_str(),
                     p.current.empty() ? "" : ": ", p.current.c_str());
        std::fflush(err);
      };
    }
    const CopyResult result = CopyToCard(plan, options);
    if (terminal) std::fputs("\r\033[K", err);
    if (!result.keptNames.empty()) {
      platform::SayLines(
          err, std::string(replacing == Replacing::Older ? "kept the card's newer versions of "
                                                         : "kept the card's other versions of ") +
                   ListedNames(result.keptNames) + " (--replace replaces them)");
    }
    platform::SayLines(err, EndMessage(plan, result));
    return result.cancelled ? 1 : 0;
  } catch (const CardRefused& refused) {
    platform::SayLines(err, refused.what());
  } catch (const CardCopyFailed& failed) {
    if (::isatty(::fileno(err)) == 1) std::fputs("\r\033[K", err);
    platform::SayLines(err, failed.what());
    platform::SayLines(err, failed.WhatIsLeft());
  }
  return 1;
}

}  // namespace orvandel::card
