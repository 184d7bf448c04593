// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/UnpackCommand.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "card/CardPlan.h"
#include "platform/AsciiCase.h"
#include "platform/FatNames.h"
#include "platform/HomeAsTilde.h"
#include "reading/LoadGameConfig.h"

namespace orvandel::unpack {

namespace fs = std::filesystem;

// The suffix is cut at the length of the match, so a double one goes whole: "Keen4.Tar.gz" gives
// "Keen4".
std::string ArchiveStem(const std::string& archive) {
  const std::string name = fs::path(archive).filename().string();
  // No suffix listed is the end of another, so their order does not matter. A plain ".gz" put
  // before ".tar.gz" would leave "Keen4.Tar".
  for (const std::string_view suffix : kArchiveSuffixes) {
    // Strictly longer, so that the stem is never empty: a file named just ".zip" falls through and
    // keeps its name.
    if (name.size() > suffix.size() &&
        SameIgnoringAsciiCase(std::string_view(name).substr(name.size() - suffix.size()), suffix)) {
      return name.substr(0, name.size() - suffix.size());
    }
  }
  // An unlisted suffix loses its last part only: "a.b.xyz" gives "a.b".
  return fs::path(name).stem().string();
}

FolderProposal ProposalOf(const std::string& folder, const std::string& archive) {
  std::vector<std::string> files;
  // A folder that cannot be read leaves files empty, and the proposal then rests on the two names
  // alone.
  try {
    files = LoadGameConfig(folder).files;
  } catch (const FolderUnreadable&) {
  }
  const fs::path path = fs::absolute(folder).lexically_normal();
  // A path given with a slash at its end has no filename: "/games/keen4/" takes "keen4" from its
  // parent path.
  const std::string name = (path.has_filename() ? path : path.parent_path()).filename().string();
  return ProposeFromFiles(name, files, ArchiveStem(archive));
}

std::string EndMessage(const Unpacked& unpacked, const std::string& shownFolder,
                       const FolderProposal& proposal) {
  std::string text = "Unpacked " + std::to_string(unpacked.files) +
                     (unpacked.files == 1 ? " file (" : " files (") +
                     card::ByteText(unpacked.bytes) + ") into " + shownFolder;
  if (!proposal.gameExe.empty()) {
    text += "; its program is " + proposal.gameExe + ".";
  } else if (!proposal.programs.empty()) {
    text += "; none of its " + std::to_string(proposal.programs.size()) +
            " programs was picked as its program.";
  } else {
    text += "; it holds no program DOS starts as typed.";
  }
  return text;
}

int RunUnpackCommand(const std::string& archive, const std::string& folder, std::FILE* err) {
  const std::string absolute = fs::absolute(folder).lexically_normal().string();
  const std::string shown = platform::PrintableName(platform::HomeAsTilde(absolute));
  UnpackOptions options;
  const bool terminal = ::isatty(::fileno(err)) == 1;
  // The first block shows at once, then five times a second.
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  bool shownProgress = false;
  if (terminal) {
    // Unpack calls this after every block written, hence the limit by time. It holds locals by
    // reference, which outlive the call below.
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::milliseconds(200)) return;
      last = now;
      shownProgress = true;
      if (total > 0) {
        // The data may hold more than the listing said: 3 bytes done of 2 would be 150%, shown as
        // 100%.
        std::fprintf(err, "\rUnpacking: %3d%%",
                     static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total)));
      } else {
        std::fprintf(err, "\rUnpacking: %s", card::ByteText(done).c_str());
      }
      std::fflush(err);
    };
  }
  const auto endLine = [&] {
    // Back to the line's start and clear to its end, so that the message does not run into the
    // progress text.
    if (shownProgress) std::fputs("\r\033[K", err);
  };
  try {
    // No cancelled callback is set, so a return means the folder is in place, and ProposalOf can
    // read it.
    const Unpacked unpacked = Unpack(archive, folder, options);
    endLine();
    std::fprintf(err, "orvandel: %s\n",
                 EndMessage(unpacked, shown, ProposalOf(absolute, archive)).c_str());
    return 0;
  } catch (const UnpackFailed& failed) {
    endLine();
    std::fprintf(err, "orvandel: cannot unpack '%s': %s.\n",
                 platform::PrintableName(archive).c_str(), failed.what());
    return 1;
  }
}

}  // namespace orvandel::unpack
