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

#include "output/GameFileWriters.h"
#include "output/Replacement.h"
#include "platform/AsciiCase.h"
#include "platform/Descriptor.h"
#include "platform/PathParts.h"
#include "platform/ReadWrite.h"
#include "trial/DosProgram.h"
#include "trial/TryFolder.h"

namespace orvandel::card {

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

std::vector<std::string> ListNames(const std::string& dir, bool* unreadable = nullptr) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(dir.c_str());
  if (unreadable) *unreadable = !entries;
  if (!entries) return names;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  return names;
}

// The entries of a folder of the save, by its descriptor (-1: it could not be opened).
std::vector<std::string> ListNamesAt(int fd, bool& unreadable) {
  std::vector<std::string> names;
  const int copy = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  unreadable = !entries;
  if (!entries) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  return names;
}

// The card's entry for a name: the name itself where the card holds it so spelled, else one
// that differs only in case, as FAT takes it.
std::optional<std::string> CardEntry(const std::vector<std::string>& names,
                                     const std::string& name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  for (const std::string& entry : names) {
    if (SameIgnoringAsciiCase(entry, name)) return entry;
  }
  return std::nullopt;
}

// Characters as FAT's long names count them: UTF-16 units.
std::size_t FatLength(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;  // a character beyond the basic plane takes two
  }
  return units;
}

bool HasForbiddenCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*:<>?\\|", c) != nullptr;
  });
}

// Each rule's offenders, reported together so that one try shows them all.
struct Offences {
  std::vector<std::string> forbidden, trailing, tooLong, caseClash, tooLarge, links, special,
      unreadable;

  void CheckName(const std::string& name, const std::string& shown) {
    if (HasForbiddenCharacter(name)) forbidden.push_back(shown);
    if (name.back() == '.' || name.back() == ' ') trailing.push_back(shown);
  }

  std::string Message() const {
    struct Rule {
      const std::vector<std::string>& names;
      const char* text;
    };
    const Rule rules[] = {
        {forbidden,
         "Names with a character FAT does not allow (\" * : < > ? \\ | or a control "
         "character)"},
        {trailing, "Names ending in a dot or a blank, which FAT does not keep"},
        {caseClash,
         "Names in one folder that differ only in case: on the card one would replace "
         "the other"},
        {tooLong, "Paths longer than FAT allows (256 characters below the card root, 255 a name)"},
        {tooLarge, "Files larger than FAT can hold (4 GiB less one byte)"},
        {links, "Links that do not lead to a file inside the save folder"},
        {special, "Entries that are neither files nor folders"},
        {unreadable, "Folders that cannot be read"},
    };
    std::string text;
    for (const Rule& rule : rules) {
      if (rule.names.empty()) continue;
      text += (text.empty() ? "" : "\n") + std::string(rule.text) + ": " + ListedNames(rule.names);
    }
    return text;
  }
};

bool SameBytes(const platform::Descriptor& fa, const std::string& b) {
  const platform::Descriptor fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fa || !fb) return false;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (true) {
    const auto a = platform::ReadInto(fa.get(), x.data(), x.size());
    const auto b = platform::ReadInto(fb.get(), y.data(), y.size());
    if (a.error != 0 || b.error != 0 || a.bytes != b.bytes ||
        !std::equal(x.begin(), x.begin() + static_cast<long>(a.bytes), y.begin())) {
      return false;
    }
    if (a.bytes < x.size()) return true;
  }
}

class Planner {
 public:
  Planner(int saveFolder, const GameSettings& settings, CardPlan& plan)
      : saveFolder_(saveFolder), settings_(settings), plan_(plan) {}

  // dir: the folder's descriptor; below: its path below the save folder, as the save folder
  // spells it; relative: as the card does; shownDir: how a message names the save folder.
  void Walk(int dir, const std::string& below, const std::string& relative, const std::string& card,
            const std::string& shownDir = {}) {
    std::vector<std::string> seen;
    bool unreadable = false;
    const std::vector<std::string> names = ListNamesAt(dir, unreadable);
    if (unreadable) offences_.unreadable.push_back(relative.empty() ? shownDir : relative);
    for (const std::string& name : names) {
      if (!Wanted(name, relative.empty())) continue;
      std::string source = Join(below, name);
      const std::string shown = Join(relative, name);
      struct stat st;
      if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
      if (S_ISLNK(st.st_mode) && !LeadsInside(source, st)) {
        offences_.links.push_back(shown);
        continue;
      }
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        offences_.special.push_back(shown);
        continue;
      }
      offences_.CheckName(name, shown);
      for (const std::string& other : seen) {
        if (SameIgnoringAsciiCase(other, name)) {
          offences_.caseClash.push_back(Join(relative, other) + " with " + shown);
        }
      }
      seen.push_back(name);
      const std::string below = Join(plan_.destination, shown);
      if (FatLength(name) > kMaxNameLength || FatLength(below) > kMaxPathBelowRoot) {
        offences_.tooLong.push_back(shown);
      }
      const std::string target = CardName(card, name);
      if (S_ISDIR(st.st_mode) && IsCard(st)) continue;  // a card inside the save folder
      if (S_ISDIR(st.st_mode)) {
        struct stat onCard;
        if (::stat(target.c_str(), &onCard) != 0) {
          plan_.newFolders.push_back(target);
        } else if (!S_ISDIR(onCard.st_mode)) {
          inTheWay_.push_back(shown);
        }
        const platform::Descriptor inner(
            ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Walk(inner.get(), source, Join(relative, TargetName(target)), target);
        continue;
      }
      if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        offences_.tooLarge.push_back(shown);
      AddFile(source, Join(relative, TargetName(target)), target, st, relative.empty() ? name : "");
    }
  }

  const Offences& offences() const { return offences_; }
  std::vector<CardFile>& files() { return files_; }
  std::map<std::string, CardFile>& gameFiles() { return gameFiles_; }
  std::vector<std::string>& inTheWay() { return inTheWay_; }

 private:
  bool IsCard(const struct stat& st) const {
    struct stat root;
    return ::stat(plan_.cardRoot.c_str(), &root) == 0 && root.st_dev == st.st_dev &&
           root.st_ino == st.st_ino;
  }

  static std::string TargetName(const std::string& target) {
    return target.substr(target.rfind('/') + 1);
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
    if (realSave_.empty()) {
      std::unique_ptr<char, decltype(&std::free)> save(::realpath(folder.c_str(), nullptr),
                                                       &std::free);
      if (!save) return false;
      realSave_ = save.get();
    }
    const std::string_view path = real.get();
    const std::string prefix = realSave_ == "/" ? realSave_ : realSave_ + "/";
    if (!path.starts_with(prefix)) return false;
    source = path.substr(prefix.size());
    return true;
  }

  // The card's spelling of name in the card folder dir, which may not exist yet.
  std::string CardName(const std::string& dir, const std::string& name) {
    auto cached = listings_.find(dir);
    if (cached == listings_.end()) cached = listings_.emplace(dir, ListNames(dir)).first;
    return Join(dir, CardEntry(cached->second, name).value_or(name));
  }

  void AddFile(const std::string& source, const std::string& relative, const std::string& target,
               const struct stat& st, const std::string& topName) {
    CardFile file{{source, st.st_dev, st.st_ino},
                  relative,
                  target,
                  static_cast<std::uint64_t>(st.st_size),
                  (st.st_mode & S_IXUSR) != 0,
                  CardFile::State::New};
    const bool game = !topName.empty() && IsGameFile(topName);
    struct stat onCard;
    if (::stat(target.c_str(), &onCard) == 0) {
      if (!S_ISREG(onCard.st_mode)) {
        inTheWay_.push_back(relative);
        return;
      }
      platform::Descriptor opened;
      if (static_cast<std::uint64_t>(onCard.st_size) == file.size &&
          OpenSource(saveFolder_, file.source, file.size, opened).empty() &&
          SameBytes(opened, target)) {
        file.state = CardFile::State::Same;
      } else {
        file.state = game ? CardFile::State::GameFile : CardFile::State::Changed;
      }
    }
    if (game) {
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
  std::map<std::string, std::vector<std::string>> listings_;
  std::vector<CardFile> files_;
  std::map<std::string, CardFile> gameFiles_;  // by their names in the save folder
  std::vector<std::string> inTheWay_;
};

void CheckCardRoot(const std::string& root) {
  struct stat st;
  if (::stat(root.c_str(), &st) != 0) {
    throw CardRefused("The card " + root + " cannot be used: " + std::strerror(errno) + ".");
  }
  if (!S_ISDIR(st.st_mode)) throw CardRefused("The card " + root + " is not a folder.");
  struct statvfs fs;
  if (::statvfs(root.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) {
    throw CardRefused("The card " + root + " is read-only.");
  }
  if (::faccessat(AT_FDCWD, root.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    throw CardRefused("The card " + root + " may not be written: " + std::strerror(errno) + ".");
  }
}

// Finds the destination on the card, taking a folder it holds under another case, and asks
// about that and about the emulator beside the DosBox Directory.
void PlaceDestination(const GameSettings& settings, CardPlan& plan) {
  const std::deque<std::string> dosbox = platform::PathParts(settings.DosBoxDir);
  std::deque<std::string> parts = dosbox;
  for (std::string& part : platform::PathParts(settings.GameDir)) parts.push_back(std::move(part));
  Offences offences;
  for (const std::string& part : parts) {
    if (part == "..") {
      throw CardRefused("The DosBox Directory and the Game Directory must stay on the card: " +
                        settings.DosBoxDir + "/" + settings.GameDir + " holds \"..\".");
    }
    offences.CheckName(part, part);
  }
  if (const std::string text = offences.Message(); !text.empty()) throw CardRefused(text);

  std::string folder = plan.cardRoot;
  std::string emulatorFolder = dosbox.empty() ? folder : std::string();
  bool exists = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (exists) {
      if (const auto entry = CardEntry(ListNames(folder), name)) {
        if (*entry != name) {
          plan.questions.push_back(
              {CardQuestion::Kind::FolderCase,
               "The card holds the folder " + Join(plan.destination, *entry) + " where the " +
                   (i < dosbox.size() ? "DosBox" : "Game") + " Directory says " +
                   Join(plan.destination, name) + ": the copy goes into " +
                   Join(plan.destination, *entry) +
                   ", but the handheld may look the path up as the launch script spells it."});
        }
        name = *entry;
        struct stat st;
        if (::stat(Join(folder, name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
          throw CardRefused(Join(plan.destination, name) + " on the card is not a folder.");
        }
      } else {
        exists = false;
      }
    }
    folder = Join(folder, name);
    plan.destination = Join(plan.destination, name);
    if (!exists) plan.newFolders.push_back(folder);
    if (i + 1 == dosbox.size()) emulatorFolder = exists ? folder : std::string();
  }
  plan.folder = folder;

  bool emulator = false;
  if (!emulatorFolder.empty()) {
    if (const auto entry = CardEntry(ListNames(emulatorFolder), "dosbox")) {
      struct stat st;
      emulator = ::stat(Join(emulatorFolder, *entry).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
  }
  if (!emulator) {
    std::string shown;
    for (const std::string& part : dosbox) shown = Join(shown, part);
    plan.questions.push_back(
        {CardQuestion::Kind::NoEmulator, "The card holds no DOSBox at " + Join(shown, "dosbox") +
                                             ": the launch script would not start."});
  }
}

void CheckSpace(const std::string& root, CardPlan& plan) {
  struct statvfs fs;
  if (::statvfs(root.c_str(), &fs) != 0 || fs.f_blocks == 0) return;  // FUSE's FAT says nothing
  const std::uint64_t cluster = fs.f_bsize ? fs.f_bsize : fs.f_frsize;
  const auto rounded = [cluster](std::uint64_t bytes) {
    return cluster ? (bytes + cluster - 1) / cluster * cluster : bytes;
  };
  plan.spaceKnown = true;
  plan.freeBytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  plan.neededBytes = rounded(1) * plan.newFolders.size();
  for (const CardFile& file : plan.files) {
    if (file.state == CardFile::State::New || file.state == CardFile::State::GameFile) {
      plan.neededBytes += rounded(file.size);
    }
  }
  CheckFits(plan, plan.neededBytes);
}

}  // namespace

void CheckFits(const CardPlan& plan, std::uint64_t needed) {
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
  const std::string path = saveFolder.empty() ? "." : saveFolder;
  return PlanCardCopy(std::make_shared<const platform::Descriptor>(
                          ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                      path, settings, cardRoot);
}

CardPlan PlanCardCopy(std::shared_ptr<const platform::Descriptor> saveFolder,
                      const std::string& shownFolder, const GameSettings& settings,
                      const std::string& cardRoot) {
  CardPlan plan;
  plan.saveFolder = std::move(saveFolder);
  const int save = plan.saveFolder->get();
  plan.cardRoot = cardRoot;
  CheckCardRoot(cardRoot);
  PlaceDestination(settings, plan);
  const std::deque<std::string> game = platform::PathParts(settings.GameDir);
  plan.gameName = game.empty() ? settings.GameName : game.back();
  plan.launchScript = settings.GameName;

  const std::string_view word = DosCommandWord(settings.GameExe);
  if (save < 0 || !FindDosProgram(DescriptorPath(save), word)) {
    plan.questions.push_back({CardQuestion::Kind::NoProgram,
                              "DOS would not find the Game Executable " +
                                  (word.empty() ? std::string("(empty)") : std::string(word)) +
                                  " in the save folder: the game would not start."});
  }

  Planner planner(save, settings, plan);
  planner.Walk(save, "", "", plan.folder, shownFolder);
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
  plan.gameOwnFiles = plan.files.size();
  // The three files last: a copy cut short leaves no new script starting an old game.
  for (const std::string name : {kEmulatorConfigName, kMapperFileName, settings.GameName.c_str()}) {
    if (auto file = planner.gameFiles().extract(name))
      plan.files.push_back(std::move(file.mapped()));
  }
  CheckSpace(cardRoot, plan);
  return plan;
}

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

std::string ReplaceQuestion(const std::vector<std::string>& changed) {
  constexpr std::size_t kShown = 10;
  const std::size_t n = changed.size();
  std::string listed;
  for (std::size_t i = 0; i < n && i < kShown; ++i) listed += (i ? ", " : "") + changed[i];
  listed += n > kShown ? ", \xE2\x80\xA6" : ".";
  return "The card holds other versions of " + std::to_string(n) +
         (n == 1 ? " file: " : " files: ") + listed +
         (n == 1 ? " Replace it, or keep the card's?" : " Replace them, or keep the card's?");
}

std::string ByteText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  while (value >= 999.95 && unit + 1 < std::size(units)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

}  // namespace orvandel::card
