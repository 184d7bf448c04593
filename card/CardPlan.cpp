// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardPlan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "output/GameFileWriters.h"
#include "output/Replacement.h"
#include "platform/Descriptor.h"
#include "platform/FatNames.h"
#include "platform/PathParts.h"
#include "platform/ReadWrite.h"
#include "trial/DosProgram.h"
#include "trial/TryFolder.h"

namespace orvandel::card {

namespace {

// An empty dir adds no slash, so paths that start from "" stay relative: "" and "a" give "a", "/"
// and "a" give "/a", "x" and "a" give "x/a".
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

// The entries of a folder of the save, by its descriptor (-1: it could not be opened).
std::vector<std::string> ListNamesAt(int fd, bool& unreadable) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
  // handed over and the caller's own stays open for the fstatat and openat calls that follow.
  const int copy = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  unreadable = !entries;
  if (!entries) {
    // fdopendir took nothing over when it failed, so the duplicate is still ours to close.
    if (copy >= 0) ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);
  // Directory order is arbitrary; sorting makes the order of the plan and of the messages
  // repeatable, and settles which of two clashing names counts as the first.
  std::sort(names.begin(), names.end());
  return names;
}

using platform::FatLength;

// Each rule's offenders, reported together so that one try shows them all.
struct Offences {
  // The lists hold text for display, not paths to open: caseClash has whole pairs such as "A.TXT
  // with a.txt". cardLinks are paths below the card root, the others mostly below the game folder.
  std::vector<std::string> forbidden, notUtf8, trailing, device, tooLong, caseClash, tooLarge,
      links, special, unreadable, cardLinks;

  // Judges the bare name but records the path shown to the user; one name can break several rules
  // and is then listed under each.
  void CheckName(const std::string& name, const std::string& shown) {
    const platform::FatNameFaults faults = platform::FatNameCheck(name);
    if (faults.forbidden) forbidden.push_back(shown);
    if (faults.notUtf8) notUtf8.push_back(shown);
    if (faults.trailing) trailing.push_back(shown);
    if (faults.device) device.push_back(shown);
  }

  // One line for each rule with offenders, in the order of the table below. An empty result means
  // nothing was found, which is what the callers test before refusing.
  std::string Message() const {
    struct Rule {
      const std::vector<std::string>& names;
      const char* text;
    };
    const Rule rules[] = {
        {forbidden,
         "Names with a character FAT does not allow (\" * : < > ? \\ | or a control "
         "character)"},
        {notUtf8, "Names that are not UTF-8, which FAT's long names cannot hold"},
        {trailing, "Names ending in a dot or a blank, which FAT does not keep"},
        {device,
         "DOS device names (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any "
         "extension), which DOS and DOSBox never open as files"},
        {caseClash,
         "Names in one folder that differ only in case: on the card one would replace "
         "the other"},
        {tooLong, "Paths longer than FAT allows (256 characters below the card root, 255 a name)"},
        {tooLarge, "Files larger than FAT can hold (4 GiB less one byte)"},
        {links, "Links that do not lead to a file inside the save folder"},
        {special, "Entries that are neither files nor folders"},
        {unreadable, "Folders that cannot be read"},
    };
    // Appended piece by piece: GCC 12 at -O3 takes a literal joined in front for an overlap.
    std::string text;
    for (const Rule& rule : rules) {
      if (rule.names.empty()) continue;
      std::vector<std::string> shown;
      for (const std::string& name : rule.names) shown.push_back(platform::PrintableName(name));
      if (!text.empty()) text += '\n';
      text.append(rule.text).append(": ").append(ListedNames(shown));
    }
    if (!cardLinks.empty()) {
      if (!text.empty()) text += '\n';
      text += LinkRefusal(cardLinks);
    }
    return text;
  }
};

// The seconds are widened before the multiplication so that it is done in 64 bits: 5 s and
// 250,000,000 ns give 5,250,000,000. Both sides' times go through here, so WhichIsNewer can
// subtract them.
std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The source as the plan saw it, and the card's file opened from its folder's descriptor,
// following no link and waiting on nothing.
bool SameBytes(const platform::Descriptor& fa, int cardFolder, const std::string& b) {
  const platform::Descriptor fb(
      ::openat(cardFolder, b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  // The type is checked on the opened descriptor, since the name may have come to mean something
  // else after the listing.
  if (!fa || !fb || ::fstat(fb.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (true) {
    const auto ra = platform::ReadInto(fa.get(), x.data(), x.size());
    const auto rb = platform::ReadInto(fb.get(), y.data(), y.size());
    if (ra.error != 0 || rb.error != 0 || ra.bytes != rb.bytes ||
        !std::equal(x.begin(), x.begin() + static_cast<long>(ra.bytes), y.begin())) {
      return false;
    }
    // Both reads gave the same count, so a short one is the end of both files. A file of exactly
    // 65,536 bytes needs a second round, which reads 0 bytes from each.
    if (ra.bytes < x.size()) return true;
  }
}

// A folder of the card that the save folder's files go into: its descriptor and entries where
// the card holds it already, its names for messages and for the plan.
struct CardPlace {
  // Borrowed: the OpenedFolder must outlive the walk of this place. Without one the listing stays
  // unread, so nothing is found on the card and all the files below come out as New.
  const OpenedFolder* folder = nullptr;  // none: to be made
  CardListing listing;
  std::string path;   // full, for messages
  std::string below;  // below the card root
};

// Compares the save folder with the card in one recursive pass and sorts what it finds into files,
// game files, offences and type conflicts. It throws nothing for these itself: the caller must
// look at offences() and inTheWay() before using the files. Folders to be made go straight into
// the plan.
class Planner {
 public:
  Planner(int saveFolder, const GameSettings& settings, CardPlan& plan)
      : saveFolder_(saveFolder), settings_(settings), plan_(plan) {}

  // dir: the folder of the save by its descriptor; inSave: its path below the save folder, as
  // the save folder spells it; relative: as the card does; shownDir: how a message names the
  // save folder.
  void Walk(int dir, const std::string& inSave, const std::string& relative, CardPlace& card,
            const std::string& shownDir = {}) {
    if (card.folder && !card.listing.Read(card.folder->fd.get())) {
      offences_.unreadable.push_back(card.path);
    }
    // By folded name, the first of each: linear in the folder's names.
    std::unordered_map<std::string, std::string> seen;
    bool unreadable = false;
    const std::vector<std::string> names = ListNamesAt(dir, unreadable);
    if (unreadable) offences_.unreadable.push_back(relative.empty() ? shownDir : relative);
    for (const std::string& name : names) {
      // Only the top level has an empty relative path, and only there is a launch script that
      // starts with a dot let through.
      if (!Wanted(name, relative.empty())) continue;
      std::string source = Join(inSave, name);
      const std::string shown = Join(relative, name);
      struct stat st;
      if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
      // For a link that is accepted, source and st now describe the file it leads to, while shown
      // keeps the link's name. A link a.dat to data/b.dat is thus planned as a copy of data/b.dat
      // under the name a.dat.
      if (S_ISLNK(st.st_mode) && !LeadsInside(source, st)) {
        offences_.links.push_back(shown);
        continue;
      }
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        offences_.special.push_back(shown);
        continue;
      }
      offences_.CheckName(name, shown);
      // try_emplace keeps the earlier name, so each later spelling is reported against the first:
      // with DOOM.WAD and Doom.wad the message is "DOOM.WAD with Doom.wad".
      if (const auto [first, fresh] = seen.try_emplace(platform::FatFolded(name), name); !fresh) {
        offences_.caseClash.push_back(Join(relative, first->second) + " with " + shown);
      }
      // The path limit counts from the card root, so the destination's own length is part of it.
      const std::string below = Join(plan_.destination, shown);
      if (FatLength(name) > kMaxNameLength || FatLength(below) > kMaxPathBelowRoot) {
        offences_.tooLong.push_back(shown);
      }
      // Where the card already holds the name, perhaps in another case, its spelling is used from
      // here on, so the copy lands on the existing entry.
      const CardEntry* entry = card.listing.Find(name);
      const std::string cardName = entry ? entry->name : name;
      const std::string target = Join(card.path, cardName);
      // Without this a card mounted inside the save folder would be walked as part of the save and
      // copied into itself.
      if (S_ISDIR(st.st_mode) && IsCard(st)) continue;  // a card inside the save folder
      // Tested before the entry is opened or compared: nothing on the card is reached through a
      // link.
      if (entry && S_ISLNK(entry->st.st_mode)) {
        offences_.cardLinks.push_back(Join(card.below, cardName));
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        // Declared outside the switch because inner.folder points to it until the recursive call
        // below has returned.
        OpenedFolder opened;
        CardPlace inner{nullptr, {}, target, Join(card.below, cardName)};
        if (!entry) {
          // Added before the walk goes deeper, so a parent comes before its children; CopyToCard
          // makes the folders in this order.
          plan_.newFolders.push_back(inner.below);
        } else if (!S_ISDIR(entry->st.st_mode)) {
          // The walk still goes into the folder, with no counterpart on the card, so that offences
          // inside it are reported too.
          inTheWay_.push_back(shown);
        } else {
          switch (OpenCardFolder(*card.folder, cardName, opened)) {
            case CardStep::Folder:
              inner.folder = &opened;
              break;
            case CardStep::Link:  // made one since the listing
              offences_.cardLinks.push_back(inner.below);
              continue;
            default:
              offences_.unreadable.push_back(target);
              continue;
          }
        }
        // O_NOFOLLOW refuses a folder that became a link after the fstatat. When the open fails,
        // ListNamesAt reports the folder as unreadable in the call below.
        const platform::Descriptor folder(
            ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Walk(folder.get(), source, Join(relative, cardName), inner);
        continue;
      }
      if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        offences_.tooLarge.push_back(shown);
      // Only a top-level file passes its name on; one of the same name in a deeper folder gets ""
      // and is planned as an ordinary file.
      AddFile(source, Join(relative, cardName), target, st, relative.empty() ? name : "", card,
              entry);
    }
  }

  const Offences& offences() const { return offences_; }
  std::vector<CardFile>& files() { return files_; }
  std::map<std::string, CardFile>& gameFiles() { return gameFiles_; }
  std::vector<std::string>& inTheWay() { return inTheWay_; }

 private:
  // Device and inode together identify the folder, whatever path leads to it.
  bool IsCard(const struct stat& st) const {
    const struct stat& root = plan_.root->folder().st;
    return root.st_dev == st.st_dev && root.st_ino == st.st_ino;
  }

  // No temporary file of a save, no try folder, and of the dot-files only a launch script.
  bool Wanted(const std::string& name, bool top) const {
    if (IsTemporaryName(name) || TryFolder::kShape.Matches(name)) return false;
    return name.front() != '.' || (top && name == settings_.GameName);
  }

  // A link to a file inside the save folder: source becomes that file's path below the
  // folder, and st its status, which the copy checks again.
  bool LeadsInside(std::string& source, struct stat& st) {
    const std::string folder = DescriptorPath(saveFolder_);
    std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath((folder + "/" + source).c_str(), nullptr), &std::free);
    if (!real || ::stat(real.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Resolved at the first link and kept for the rest of the walk.
    if (realSave_.empty()) {
      std::unique_ptr<char, decltype(&std::free)> save(::realpath(folder.c_str(), nullptr),
                                                       &std::free);
      if (!save) return false;
      realSave_ = save.get();
    }
    const std::string_view path = real.get();
    // The closing slash keeps /saves/doom2/x from passing as inside /saves/doom. The root already
    // ends in one, and a doubled slash would match no resolved path.
    const std::string prefix = realSave_ == "/" ? realSave_ : realSave_ + "/";
    if (!path.starts_with(prefix)) return false;
    source = path.substr(prefix.size());
    return true;
  }

  void AddFile(const std::string& source, const std::string& relative, const std::string& target,
               const struct stat& st, const std::string& topName, const CardPlace& card,
               const CardEntry* onCard) {
    // Starts as New, which stands unless the card has an entry. The source keeps its device and
    // inode so that opening it later can tell whether it is still the file seen here.
    CardFile file{{source, st.st_dev, st.st_ino},
                  relative,
                  target,
                  static_cast<std::uint64_t>(st.st_size),
                  (st.st_mode & S_IXUSR) != 0,
                  CardFile::State::New,
                  Nanoseconds(st.st_mtim)};
    // A file that belongs to the three goes to gameFiles_, so that PlanCardCopy can place it after
    // all the others.
    const bool game = !topName.empty() && IsGameFile(topName);
    if (onCard) {
      if (!S_ISREG(onCard->st.st_mode)) {
        inTheWay_.push_back(relative);
        return;
      }
      file.cardSize = static_cast<std::uint64_t>(onCard->st.st_size);
      file.cardModified = Nanoseconds(onCard->st.st_mtim);
      platform::Descriptor opened;
      // Sizes are compared first, so contents are read only where they could be equal. A source
      // that cannot be opened falls through to the else and is not taken as Same.
      if (static_cast<std::uint64_t>(onCard->st.st_size) == file.size &&
          OpenSource(saveFolder_, file.source, file.size, opened).empty() &&
          SameBytes(opened, card.folder->fd.get(), onCard->name)) {
        file.state = CardFile::State::Same;
      } else {
        // Same applies to game files too. One that differs becomes GameFile and is written without
        // asking, while an ordinary one becomes Changed and waits for a choice.
        file.state = game ? CardFile::State::GameFile : CardFile::State::Changed;
      }
    }
    if (game) {
      // Keyed by the save folder's spelling, because PlanCardCopy extracts by that; the file's
      // relative path may carry the card's.
      gameFiles_.emplace(topName, std::move(file));
    } else {
      files_.push_back(std::move(file));
    }
  }

  bool IsGameFile(const std::string& name) const {
    return name == kEmulatorConfigName || name == kMapperFileName || name == settings_.GameName;
  }

  const int saveFolder_;
  const GameSettings& settings_;
  CardPlan& plan_;
  std::string realSave_;
  Offences offences_;
  std::vector<CardFile> files_;
  std::map<std::string, CardFile> gameFiles_;  // by their names in the save folder
  std::vector<std::string> inTheWay_;
};

// Finds the destination on the card, walked from the root with no link followed, taking a
// folder it holds under another case, and asks about that and about the emulator beside the
// DosBox Directory. Gives the game's folder where the card holds it.
std::optional<OpenedFolder> PlaceDestination(const GameSettings& settings, CardPlan& plan) {
  const std::deque<std::string> dosbox = platform::PathParts(settings.DosBoxDir);
  std::deque<std::string> parts = dosbox;
  for (std::string& part : platform::PathParts(settings.GameDir)) parts.push_back(std::move(part));
  Offences offences;
  for (const std::string& part : parts) {
    // Refused, not resolved: a step upwards could lead out of the card.
    if (part == "..") {
      throw CardRefused("The DosBox Directory and the Game Directory must stay on the card: " +
                        platform::PrintableName(settings.DosBoxDir + "/" + settings.GameDir) +
                        " holds \"..\".");
    }
    offences.CheckName(part, part);
  }
  if (const std::string text = offences.Message(); !text.empty()) throw CardRefused(text);

  const OpenedFolder& root = plan.root->folder();
  std::optional<OpenedFolder> folder;  // the last part reached on the card
  // The folder in which the next part is looked up: the root until a first part has been opened.
  const auto at = [&]() -> const OpenedFolder& { return folder ? *folder : root; };
  const auto unreadable = [&](const std::string& below) {
    return CardRefused("The card's folder " + platform::PrintableName(Join(plan.cardRoot, below)) +
                       " cannot be read: " + std::strerror(errno) + ".");
  };
  std::string path = plan.cardRoot;
  bool exists = true, emulator = false;
  // Must be given the listing of the DosBox Directory itself: the root's when that setting is
  // empty, else the one read after its last part. If the path ends earlier, emulator stays false.
  const auto lookForEmulator = [&](const CardListing& listing) {
    const CardEntry* entry = listing.Find("dosbox");
    emulator = entry && S_ISREG(entry->st.st_mode);
  };
  CardListing listing;
  if (!listing.Read(root.fd.get())) throw unreadable("");
  if (dosbox.empty()) lookForEmulator(listing);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    // After the first missing part the rest are taken as spelled and become new folders. With
    // dosbox/games and doom, and only dosbox on the card, the plan gets dosbox/games and then
    // dosbox/games/doom.
    if (exists) {
      if (const CardEntry* entry = listing.Find(name)) {
        if (entry->name != name) {
          plan.questions.push_back(
              {CardQuestion::Kind::FolderCase,
               "The card holds the folder " + Join(plan.destination, entry->name) + " where the " +
                   (i < dosbox.size() ? "DosBox" : "Game") + " Directory says " +
                   Join(plan.destination, name) + ": the copy goes into " +
                   Join(plan.destination, entry->name) +
                   ", but the handheld may look the path up as the launch script spells it."});
        }
        name = entry->name;
        const std::string below = Join(plan.destination, name);
        OpenedFolder next;
        // A link is recognised from the listing and not opened; OpenCardFolder catches one made
        // since.
        switch (S_ISLNK(entry->st.st_mode) ? CardStep::Link : OpenCardFolder(at(), name, next)) {
          case CardStep::Folder:
            break;
          case CardStep::Link:
            throw CardRefused(LinkRefusal({below}));
          case CardStep::NotFolder:
          case CardStep::Missing:
            throw CardRefused(platform::PrintableName(below) + " on the card is not a folder.");
          case CardStep::Failed:
            throw unreadable(below);
        }
        // Replaced only after next was opened, because at() had to give the parent for that. The
        // listing then moves on to the new folder.
        folder = std::move(next);
        if (!listing.Read(folder->fd.get())) throw unreadable(below);
        if (i + 1 == dosbox.size()) lookForEmulator(listing);
      } else {
        exists = false;
      }
    }
    path = Join(path, name);
    plan.destination = Join(plan.destination, name);
    if (!exists) plan.newFolders.push_back(plan.destination);
  }
  plan.folder = path;

  if (!emulator) {
    std::string shown;
    for (const std::string& part : dosbox) shown = Join(shown, part);
    plan.questions.push_back(
        {CardQuestion::Kind::NoEmulator, "The card holds no DOSBox at " + Join(shown, "dosbox") +
                                             ": the launch script would not start."});
  }
  if (!exists) return std::nullopt;
  // Reached only when both settings have no parts. WalkCard gives an OpenedFolder that the caller
  // can own, where root is merely a reference into the plan.
  if (!folder) return WalkCard(root, "", "", false).folder;  // the game goes into the root
  return folder;
}

// Needs the complete files and newFolders. Where the file system tells no sizes it returns early,
// and CheckFits refuses only when spaceKnown is set.
void CheckSpace(CardPlan& plan) {
  struct statvfs fs;
  if (::fstatvfs(plan.root->folder().fd.get(), &fs) != 0 || fs.f_blocks == 0)
    return;  // FUSE's FAT says nothing
  const std::uint64_t cluster = fs.f_bsize ? fs.f_bsize : fs.f_frsize;
  const auto rounded = [cluster](std::uint64_t bytes) {
    // Rounds up to whole clusters, since a file occupies those: with 32,768 bytes each, 1 byte
    // takes 32,768, 32,769 take 65,536 and an empty file none.
    return cluster ? (bytes + cluster - 1) / cluster * cluster : bytes;
  };
  plan.spaceKnown = true;
  plan.freeBytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  // One cluster for each folder to be made.
  plan.neededBytes = rounded(1) * plan.newFolders.size();
  for (const CardFile& file : plan.files) {
    // Changed files are left out because replacing them is still to be chosen; CopyToCard adds
    // their sizes and calls CheckFits again. A GameFile counts in full although the card has an
    // earlier one, as its temporary is written while that one is still there.
    if (file.state == CardFile::State::New || file.state == CardFile::State::GameFile) {
      plan.neededBytes += rounded(file.size);
    }
  }
  CheckFits(plan, plan.neededBytes);
}

}  // namespace

void CheckFits(const CardPlan& plan, std::uint64_t needed) {
  // An exact fit is accepted.
  if (plan.spaceKnown && needed > plan.freeBytes) {
    throw CardRefused("The card has " + ByteText(plan.freeBytes) + " free; the copy needs " +
                      ByteText(needed) + ".");
  }
}

std::vector<std::string> CardPlan::ChangedNames() const {
  std::vector<std::string> names;
  for (const CardFile& file : files) {
    if (file.state == CardFile::State::Changed) names.push_back(file.relative);
  }
  return names;
}

CardPlan PlanCardCopy(const std::string& saveFolder, const GameSettings& settings,
                      const std::string& cardRoot) {
  // An empty path would fail to open, so it stands for the current folder. A failed open is not
  // reported here: the descriptor is passed on, and the walk lists the folder as unreadable.
  const std::string path = saveFolder.empty() ? "." : saveFolder;
  return PlanCardCopy(std::make_shared<const platform::Descriptor>(
                          ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                      path, settings, cardRoot);
}

CardPlan PlanCardCopy(std::shared_ptr<const platform::Descriptor> saveFolder,
                      const std::string& shownFolder, const GameSettings& settings,
                      const std::string& cardRoot) {
  // The order below matters: the destination is placed first, the walk compares against it,
  // refusals come before any file enters the plan, and space is reckoned last. The card is only
  // read here; CopyToCard does the writing.
  CardPlan plan;
  plan.saveFolder = std::move(saveFolder);
  const int save = plan.saveFolder->get();
  plan.cardRoot = cardRoot;
  plan.root = CardRoot::Open(cardRoot);
  // Must outlive the walk, as card.folder points into it.
  std::optional<OpenedFolder> gameFolder = PlaceDestination(settings, plan);
  const std::deque<std::string> game = platform::PathParts(settings.GameDir);
  plan.gameName = game.empty() ? settings.GameName : game.back();
  plan.launchScript = settings.GameName;

  const std::string_view word = DosCommandWord(settings.GameExe);
  // A missing program is only a question for the user, not a refusal. The test for a negative
  // descriptor comes first, so no path is built from one.
  if (save < 0 || !FindDosProgram(DescriptorPath(save), word)) {
    plan.questions.push_back({CardQuestion::Kind::NoProgram,
                              "DOS would not find the Game Executable " +
                                  (word.empty() ? std::string("(empty)") : std::string(word)) +
                                  " in the save folder: the game would not start."});
  }

  Planner planner(save, settings, plan);
  CardPlace card{gameFolder ? &*gameFolder : nullptr, {}, plan.folder, plan.destination};
  planner.Walk(save, "", "", card, shownFolder);
  if (const std::string text = planner.offences().Message(); !text.empty()) {
    throw CardRefused("Nothing was copied.\n" + text);
  }
  if (!planner.inTheWay().empty()) {
    throw CardRefused(
        "Nothing was copied. Where the save folder has a file the card holds a "
        "folder, or the other way round: " +
        ListedNames(planner.inTheWay()) + ".");
  }
  plan.files = std::move(planner.files());
  // Taken before the game files are appended, so it is the index where they begin. CopyToCard
  // starts a new batch there, and Standing looks for the launch script from there on.
  plan.gameOwnFiles = plan.files.size();
  // The three files last: a copy cut short leaves no new script starting an old game.
  for (const std::string name : {kEmulatorConfigName, kMapperFileName, settings.GameName.c_str()}) {
    // extract gives an empty node for a name the save folder lacks, so absent files are skipped.
    // The launch script is taken last and ends the list.
    if (auto file = planner.gameFiles().extract(name))
      plan.files.push_back(std::move(file.mapped()));
  }
  CheckSpace(plan);
  return plan;
}

// Three names give "a, b and c". With twelve, ten are joined by commas and " and 2 more" follows,
// so the "and" before the last name is used only when all are shown. No names give an empty text.
std::string ListedNames(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 10;
  const std::size_t shown = std::min(names.size(), kShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    text += (i == 0 ? "" : i + 1 == shown && names.size() <= kShown ? " and " : ", ") + names[i];
  }
  if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
  return text;
}

Newer WhichIsNewer(std::int64_t saveFolderNs, std::int64_t cardNs) {
  // FAT keeps modification times in steps of two seconds, so a smaller difference may be mere
  // rounding. 1.5 s apart is Neither; exactly 2 s already counts as newer.
  constexpr std::int64_t kFatStep = 2'000'000'000;
  if (cardNs - saveFolderNs >= kFatStep) return Newer::Card;
  if (saveFolderNs - cardNs >= kFatStep) return Newer::SaveFolder;
  return Newer::Neither;
}

void ReplaceOlder(std::vector<CardFile>& files) {
  for (CardFile& file : files) {
    if (file.state == CardFile::State::Changed) {
      // Overwrites any earlier choice for a Changed file, in both directions. When the card's file
      // is newer, or neither is, replace becomes false and the card's version is kept unless
      // replaceChanged is set.
      file.replace = WhichIsNewer(file) == Newer::SaveFolder;
    }
  }
}

std::string ByteText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // The limit is 999.95 because "%.1f" would round such a value up to 1000.0: 999,960 bytes come
  // out as "1.0 MB" and 999,900 as "999.9 kB". Beyond the last unit the number simply grows.
  while (value >= 999.95 && unit + 1 < std::size(units)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

}  // namespace orvandel::card
