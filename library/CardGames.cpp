// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CardGames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>

#include "library/CardWalk.h"
#include "model/GameSettings.h"
#include "output/GameFileWriters.h"
#include "output/Replacement.h"
#include "platform/AsciiCase.h"
#include "platform/FatNames.h"
#include "platform/ReadWrite.h"
#include "platform/TemporaryEntries.h"
#include "reading/Folder.h"
#include "reading/Readers.h"
#include "trial/DosProgram.h"

namespace orvandel::library {

namespace {

// Finds the games on a card and checks each one that has a launch script for DOSBox. FindCardGames
// opens the root and hands it to a Finder, whose Walk goes depth first: a folder's subfolders and
// files are gone through before its own games are checked and reported, so sizes and findings are
// complete by then. Look decides from a file's bytes whether it is a script, and Check and
// CheckConfig fill the game's problems, which State turns into text. RemoveLeftovers later works
// from the leftovers the check stored in a game.
bool MenuScriptName(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view suffix = name.substr(dot);
  return SameIgnoringAsciiCase(suffix, ".gpe") || SameIgnoringAsciiCase(suffix, ".gpu");
}

bool IsConfigName(std::string_view name) {
  return SameIgnoringAsciiCase(name, kEmulatorConfigName);
}
bool IsMapperName(std::string_view name) { return SameIgnoringAsciiCase(name, kMapperFileName); }

// A regular file's first bytes, and all of it up to limit where they pass the check; nothing
// that can block is opened.
std::optional<std::string> ReadCandidate(int dirFd, const std::string& name, std::size_t limit,
                                         reading::HeadCheck wanted) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that nobody writes to, O_NOCTTY keeps a
  // terminal from becoming the controlling one, and O_NOFOLLOW makes a link fail here. The kind is
  // checked on the open descriptor, so the file tested is the file read.
  const platform::Descriptor fd(
      ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::nullopt;
  std::string bytes;
  if (platform::ReadAppend(fd.get(), bytes, reading::kHeadSize) != 0) return std::nullopt;
  // The head is judged before the rest is read, so a large file that is no script costs one short
  // read. An empty function, as CheckConfig passes, accepts any head.
  if (wanted && !wanted(bytes)) return std::nullopt;
  // Room for the size fstat gave and one byte more, to see the end: a buffer of limit would be
  // cleared for every game. More only where the file grew since.
  std::size_t want = std::min(limit, static_cast<std::size_t>(st.st_size)) + 1;
  for (;;) {
    if (platform::ReadAppend(fd.get(), bytes, want) != 0) return std::nullopt;
    // Fewer bytes than asked for mean the end was reached. A file of 100 bytes asks for 101, gets
    // 100 and stops; if it has grown to fill the 101, the next round asks for 202, but at most
    // limit + 1, the one byte that proves the file too large.
    if (bytes.size() < want || bytes.size() > limit) break;
    want = std::min(limit + 1, want * 2);
  }
  if (bytes.size() > limit) return std::nullopt;
  return bytes;
}

bool StartsWithHashBang(std::string_view head) { return head.starts_with("#!"); }

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// The names and leftovers below a folder, carried up to the game that holds them.
struct Findings {
  std::vector<std::string> refusedNames, caseClashes, leftovers;
  // Appends to what is already here, so the findings of several subfolders add up in their parent.
  // Each list is paired with its counterpart in other by address.
  void Take(Findings&& other) {
    for (auto* list : {&refusedNames, &caseClashes, &leftovers}) {
      auto& from = list == &refusedNames  ? other.refusedNames
                   : list == &caseClashes ? other.caseClashes
                                          : other.leftovers;
      list->insert(list->end(), std::make_move_iterator(from.begin()),
                   std::make_move_iterator(from.end()));
    }
  }
};

// Sums for one folder and everything below it. Unlike Findings they are not cleared at a game, so
// a game in an outer folder also counts the files of games nested in it.
struct Totals {
  std::uint64_t bytes = 0;
  std::size_t files = 0;
  std::int64_t modified = 0;
};

std::int64_t Nanoseconds(const struct timespec& t) {
  // The seconds are widened before the multiplication, which would overflow a 32-bit time_t.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Finder {
 public:
  Finder(const std::string& root, int rootFd, dev_t device, const FindOptions& options)
      : root_(root), rootFd_(rootFd), device_(device), options_(options) {}

  // Adds what lies in and below the folder open as fd to totals and findings. The caller passes
  // fresh ones for each folder; below is the same folder's path from the card root, used for
  // messages and for the game's folder.
  void Walk(int fd, const std::string& below, Totals& totals, Findings& findings) {
    if (options_.cancelled && options_.cancelled()) return;
    if (options_.progress) options_.progress(filesSeen_);
    const std::vector<WalkEntry> entries = ListFolder(fd, options_.sizes);
    std::vector<Found> games;
    std::vector<const WalkEntry*> unreadScripts;
    bool configBeside = false, mapperBeside = false;
    // Maps a folded name to the first spelling met. The views point into entries, which stays
    // unchanged until the folder is done, as do the pointers in unreadScripts.
    std::unordered_map<std::string, std::string_view> folded;
    folded.reserve(entries.size());
    for (const WalkEntry& entry : entries) {
      const auto shown = [&] { return Join(below, entry.name); };
      if (const auto refusal = platform::FatNameRefusal(entry.name)) {
        // A refused name is not entered in folded, so it is reported once as refused and not also
        // as a clash. With \"Doom\" listed before \"DOOM\", folding alike, the clash reads \"Doom
        // and DOOM\".
        findings.refusedNames.push_back(platform::PrintableName(shown()));
      } else if (const auto [at, fresh] =
                     folded.try_emplace(platform::FatFolded(entry.name), entry.name);
                 !fresh) {
        findings.caseClashes.push_back(
            platform::PrintableName(Join(below, std::string(at->second))) + " and " +
            platform::PrintableName(entry.name));
      }
      if (S_ISDIR(entry.st.st_mode)) {
        if (entry.st.st_dev != device_) continue;  // another file system mounted here
        const platform::Descriptor sub(
            ::openat(fd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub) continue;
        // The subfolder gets its own sums and findings, because its Walk must give its games the
        // figures of that folder alone. What it leaves is merged here.
        Totals inner;
        Findings found;
        Walk(sub.get(), shown(), inner, found);
        totals.bytes += inner.bytes;
        totals.files += inner.files;
        totals.modified = std::max(totals.modified, inner.modified);
        findings.Take(std::move(found));
        continue;
      }
      // Links count as files but add no bytes, and the later test keeps them from being taken for
      // a script, a config or a leftover. FIFOs, sockets and devices are not counted.
      if (!S_ISREG(entry.st.st_mode) && !S_ISLNK(entry.st.st_mode)) continue;
      ++filesSeen_;
      ++totals.files;
      if (options_.sizes) {
        totals.modified = std::max(totals.modified, Nanoseconds(entry.st.st_mtim));
        if (!S_ISLNK(entry.st.st_mode))
          totals.bytes += static_cast<std::uint64_t>(entry.st.st_size);
      }
      if (S_ISLNK(entry.st.st_mode)) continue;
      // Tested before the other names, so a half-written temporary file is not read as a script.
      // It still counts in the totals, which were raised above.
      if (IsTemporaryName(entry.name)) {
        findings.leftovers.push_back(shown());
        continue;
      }
      if (IsConfigName(entry.name)) {
        configBeside = true;
        continue;
      }
      if (IsMapperName(entry.name)) {
        mapperBeside = true;
        continue;
      }
      if (!reading::ScriptLikeName(entry.name)) {
        unreadScripts.push_back(&entry);
        continue;
      }
      Look(fd, below, entry, games);
    }
    // As the reader does: other names only where a save's file lies beside and no script was
    // found under a script's usual name.
    if ((configBeside || mapperBeside) &&
        std::none_of(games.begin(), games.end(), [](const Found& f) { return f.game.dosBox; })) {
      for (const WalkEntry* entry : unreadScripts) Look(fd, below, *entry, games);
    }
    // Without a game here the findings stay filled, and the caller carries them up to the nearest
    // folder above that holds one.
    if (games.empty()) return;
    // A folder with two scripts gives two games with the same totals and findings. Each is
    // reported before it is moved into games_, so the callback sees it whole.
    for (auto& [game, scriptBelow] : games) {
      game.bytes = totals.bytes;
      game.files = totals.files;
      game.modified = totals.modified;
      if (game.dosBox) Check(fd, entries, findings, scriptBelow, game);
      if (options_.found) options_.found(game);
      games_.push_back(std::move(game));
    }
    // Must come after the loop, since Check reads the findings for each of the folder's games.
    findings = {};  // a game's own: not carried further up
  }

  std::vector<CardGame> Take() { return std::move(games_); }

 private:
  struct Found {
    CardGame game;
    std::optional<std::string> scriptBelow;  // where the script looks for the game
  };

  // Adds a game if the entry is a script. A launch script is told by its content whatever its
  // suffix; one that begins like a launch script but cannot be parsed falls through to the menu
  // script test, where the suffix decides.
  void Look(int fd, const std::string& below, const WalkEntry& entry, std::vector<Found>& games) {
    const auto bytes = ReadCandidate(fd, entry.name, reading::kLargestScript, StartsWithHashBang);
    if (!bytes) return;
    CardGame game;
    game.folder = below;
    game.script = entry.name;
    if (reading::StartsLikeLaunchScript(*bytes)) {
      if (auto script = reading::ReadLaunchScript(entry.name, *bytes)) {
        game.dosBoxDir = script->dosBoxDir;
        // An empty Below() is kept as it is, and Check reports it as a script whose folders cannot
        // be read.
        games.push_back({std::move(game), script->Below()});
        return;
      }
    }
    if (!MenuScriptName(entry.name)) return;
    game.dosBox = false;
    games.push_back({std::move(game), std::nullopt});
  }

  // Whether the card holds a regular file at path below the root, each part found as FAT finds
  // it, whatever its case; nothing followed through a link.
  bool HoldsFile(const std::string& path) {
    // Answers are kept by the path as spelled, misses too, so many games that name the same DOSBox
    // cost one search.
    const auto known = files_.find(path);
    if (known != files_.end()) return known->second;
    // A duplicate, because the loop replaces dir at each level while rootFd_ has to stay open for
    // the next search.
    platform::Descriptor dir(::dup(rootFd_));
    bool found = false;
    std::string_view rest = path;
    while (dir) {
      // Cuts off one part. For \"dosbox/dosbox\" the first round gives \"dosbox\" and leaves
      // \"dosbox\"; in the second no slash is found, both lengths are capped at the size, and rest
      // ends up empty, which marks the last part.
      const std::size_t slash = std::min(rest.find('/'), rest.size());
      const std::string part(rest.substr(0, slash));
      rest.remove_prefix(std::min(slash + 1, rest.size()));
      // Empty parts and \".\" are stepped over, so a doubled slash does no harm. A \"..\" ends the
      // search as not found, since it could lead out of the card.
      if (part.empty() || part == "." || part == "..") {
        if (part == "..") break;
        if (rest.empty()) break;
        continue;
      }
      std::string name = part;
      struct stat st;
      // The exact spelling is tried first. Where the mount tells case apart that can miss, and the
      // listing then supplies the first entry that differs only in ASCII case, with its status.
      if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        for (const WalkEntry& entry : ListFolder(dir.get())) {
          if (SameIgnoringAsciiCase(entry.name, part)) {
            name = entry.name;
            st = entry.st;
            break;
          }
        }
        // name still equals part when no entry matched, and st then holds nothing usable.
        if (name == part) break;
      }
      if (rest.empty()) {
        found = S_ISREG(st.st_mode);
        break;
      }
      if (!S_ISDIR(st.st_mode)) break;
      // The argument is evaluated before Reset lets go of the old descriptor, so opening relative
      // to it works. A failed open leaves dir empty and ends the loop as not found.
      dir.Reset(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    files_.emplace(path, found);
    return found;
  }

  // Gathers the problems of one DOSBox game. Walk calls it once the whole folder has been gone
  // through, so findings also holds what came up from subfolders without a game. It adds to
  // problems and does not stop at the first.
  void Check(int fd, const std::vector<WalkEntry>& entries, const Findings& findings,
             const std::optional<std::string>& below, CardGame& game) {
    auto& problems = game.problems;
    if (!below) {
      problems.push_back("the launch script's DIRROOT and DIRGAME cannot be read");
    } else if (!SameIgnoringAsciiCase(*below, game.folder)) {
      problems.push_back("the launch script looks for the game in " + *below);
    }
    if (game.dosBoxDir && !HoldsFile(Join(*game.dosBoxDir, "dosbox"))) {
      problems.push_back("no DOSBox at " + Join(*game.dosBoxDir, "dosbox"));
    }
    const WalkEntry* config = nullptr;
    bool mapper = false;
    for (const WalkEntry& entry : entries) {
      // Links are passed over, as in Walk, so a linked config or mapper file is reported as
      // missing.
      if (!S_ISREG(entry.st.st_mode)) continue;
      if (IsConfigName(entry.name) && !config) config = &entry;
      if (IsMapperName(entry.name)) mapper = true;
    }
    if (!config) {
      problems.push_back("no " + std::string(kEmulatorConfigName) + " beside the launch script");
    }
    if (!mapper) {
      problems.push_back("no " + std::string(kMapperFileName) + " beside the launch script");
    }
    if (config) CheckConfig(fd, *config, game);
    if (!findings.refusedNames.empty()) {
      problems.push_back("names FAT refuses: " + Listed(findings.refusedNames));
    }
    if (!findings.caseClashes.empty()) {
      problems.push_back("names that differ only in case: " + Listed(findings.caseClashes));
    }
    if (!findings.leftovers.empty()) {
      // Copied and not moved, because another script in the same folder gets the same findings.
      game.leftovers = findings.leftovers;
      problems.push_back("temporary files left by a copy or save cut short: " +
                         Listed(findings.leftovers));
    }
  }

  // Reads the config beside the script and compares what it mounts, maps and starts with the
  // folder the game is in. The notes the reader writes are dropped; only the settings and its
  // result count here.
  void CheckConfig(int fd, const WalkEntry& config, CardGame& game) {
    auto& problems = game.problems;
    const auto bytes = ReadCandidate(fd, config.name, reading::kLargestFile, nullptr);
    if (!bytes) {
      problems.push_back(config.name + " cannot be read");
      return;
    }
    GameSettings settings;
    std::vector<Note> notes;
    FileNotes fileNotes(notes, config.name);
    const auto read = reading::ReadEmulatorConfig(*bytes, settings, fileNotes);
    const auto& mount = read.mount;
    if (!mount) {
      problems.push_back(config.name + " mounts no folder as C:");
    } else if (mount->below && !SameIgnoringAsciiCase(*mount->below, game.folder)) {
      problems.push_back(config.name + " mounts " + *mount->below + " as C:");
    }
    if (const auto& mapperFile = read.mapperFile) {
      // The mapper file may be named alone or by its full path on the handheld. For folder
      // \"games/doom\" the second form is kCardRoot followed by \"games/doom/\" and
      // kMapperFileName.
      const std::string own = std::string(kCardRoot) + Join(game.folder, kMapperFileName);
      if (!SameIgnoringAsciiCase(mapperFile->name, kMapperFileName) &&
          !SameIgnoringAsciiCase(mapperFile->name, own)) {
        problems.push_back(config.name + "'s mapperfile names " + mapperFile->name);
      }
    }
    const std::string_view word = DosCommandWord(settings.GameExe);
    if (word.empty()) {
      // Looked up in the game's own folder, through the card's path and not a descriptor; \".\"
      // stands in for a game at the root.
      problems.push_back(config.name + " starts no Game Executable");
    } else if (!FindDosProgram(Join(root_, game.folder.empty() ? "." : game.folder), word)) {
      problems.push_back(std::string(word) + " is not in the folder");
    }
  }

  // Keeps a message short: of seven names it gives the first five and \" and 2 more\".
  static std::string Listed(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
      text += (i ? ", " : "") + names[i];
    }
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
  }

  const std::string root_;
  // Borrowed from FindCardGames, which keeps the root open for as long as the Finder lives.
  // options_ is likewise only a reference.
  const int rootFd_;
  const dev_t device_;
  const FindOptions& options_;
  // Runs on over the whole walk for the progress callback, while Totals starts afresh in each
  // folder.
  std::size_t filesSeen_ = 0;
  std::vector<CardGame> games_;
  std::map<std::string, bool> files_;
};

}  // namespace

std::string CardGame::State() const {
  // Tested before problems, which is empty for a menu script and would otherwise read as \"ok\".
  if (!dosBox) return "not checked: not a launch script for DOSBox";
  if (problems.empty()) return "ok";
  std::string text;
  for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
  return text;
}

std::vector<CardGame> FindCardGames(const std::string& cardRoot, const FindOptions& options) {
  const platform::Descriptor root(::open(cardRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!root || ::fstat(root.get(), &st) != 0) {
    throw CardUnreadable("The card " + cardRoot + " cannot be read: " + std::strerror(errno) + ".");
  }
  // ListFolder gives an unreadable folder as an empty one, so without this test a root that cannot
  // be listed would look like a card with no games.
  if (const int err = CheckListable(root.get())) {
    throw CardUnreadable("The card " + cardRoot + " cannot be read: " + std::strerror(err) + ".");
  }
  Finder finder(cardRoot, root.get(), st.st_dev, options);
  Totals totals;
  Findings findings;
  finder.Walk(root.get(), "", totals, findings);
  std::vector<CardGame> games = finder.Take();
  // The walk yields inner folders first and siblings in listing order. Sorting makes the result
  // independent of that, though the found callback has already seen the games in walk order.
  std::sort(games.begin(), games.end(), [](const CardGame& a, const CardGame& b) {
    return a.folder != b.folder ? a.folder < b.folder : a.script < b.script;
  });
  return games;
}

std::size_t RemoveLeftovers(const std::string& cardRoot, const CardGame& game) {
  // Used as a set of folders, so one that holds several leftovers is swept once. A leftover
  // without a slash lies in the root, written as \"\".
  std::map<std::string, bool> folders;
  for (const std::string& leftover : game.leftovers) {
    const std::size_t slash = leftover.rfind('/');
    folders.emplace(slash == std::string::npos ? "" : leftover.substr(0, slash), true);
  }
  for (const auto& [folder, unused] : folders) {
    const OpenedPath opened = OpenBelowRoot(cardRoot, folder);
    // A folder that is gone or can no longer be reached without a link is passed over, and the
    // others are still swept.
    if (!opened.fd) continue;
    platform::RemoveLeftovers(opened.fd.get(), kTemporaryShape, platform::EntryKind::File);
  }
  // The number listed by the earlier check, not the number removed now.
  return game.leftovers.size();
}

}  // namespace orvandel::library
