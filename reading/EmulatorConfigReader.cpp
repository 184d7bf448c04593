// SPDX-License-Identifier: GPL-3.0-or-later
// dosbox.conf read as DOSBox 0.74 reads it: each line trimmed of its blanks, "#" and "%" lines
// skipped, a header of one of DOSBox's sections opening it (a header of any other leaves the
// section before it going on), keys in any case, the last of a key's lines counting, each value
// taken by DOSBox's rule for its kind and a key without a line at DOSBox's default. [autoexec]
// is DOSBox's own batch, run line by line (Autoexec): the game's command is the first one run on
// C:, its % signs read as DOS reads a batch file's, and its folder the one C: was mounted on
// then, with C:'s current folder below it.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <span>

#include "output/BatchCommand.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "reading/Readers.h"
#include "reading/TextLines.h"

namespace orvandel::reading {

namespace {

// DOSBox 0.74's sections, as its config -writeconf writes them.
constexpr std::array<std::string_view, 14> kSections{
    "sdl", "dosbox",  "render",   "cpu",    "mixer", "midi", "sblaster",
    "gus", "speaker", "joystick", "serial", "dos",   "ipx",  "autoexec"};
constexpr std::size_t kAutoexec = kSections.size() - 1;
constexpr std::size_t kNoSection = kSections.size();

enum class Kind { Memsize, Cycles, SbType, Flag };

struct Setting {
  std::string_view section;
  std::string_view key;
  Kind kind;
  std::string_view byDefault;  // DOSBox's value for a key without a line
  bool GameSettings::*flag = nullptr;
};

constexpr std::array<Setting, 8> kSettings{{
    {"dosbox", "memsize", Kind::Memsize, "16"},
    {"cpu", "cycles", Kind::Cycles, "auto"},
    {"sblaster", "sbtype", Kind::SbType, "sb16"},
    {"gus", "gus", Kind::Flag, "false", &GameSettings::Gus},
    {"speaker", "pcspeaker", Kind::Flag, "true", &GameSettings::PcSpeaker},
    {"dos", "xms", Kind::Flag, "true", &GameSettings::Xms},
    {"dos", "ems", Kind::Flag, "true", &GameSettings::Ems},
    {"dos", "umb", Kind::Flag, "true", &GameSettings::Umb},
}};

// List settings whose value DOSBox 0.74 aborts at start on, where it is longer than this and so
// none of the list's: its message naming the value overflows.
struct Longest {
  std::string_view section;
  std::string_view key;
  std::size_t bytes;
};
constexpr std::array<Longest, 11> kLongestValues{{
    {"sdl", "output", 415},
    {"sdl", "priority", 416},
    {"dosbox", "machine", 414},
    {"cpu", "core", 420},
    {"cpu", "cputype", 417},
    {"cpu", "cycles", 420},
    {"sblaster", "sbtype", 418},
    {"sblaster", "oplmode", 417},
    {"sblaster", "oplemu", 415},
    {"speaker", "tandy", 419},
    {"joystick", "joysticktype", 412},
}};

// The types config -writeconf lists for sbtype, in any case; DOSBox takes its default for any
// other word.
constexpr std::string_view kSbTypes[] = {"sb1", "sb2", "sbpro1", "sbpro2", "sb16", "gb", "none"};

struct Value {
  int line = 0;  // 0: the file has no line for the key
  std::string_view text;
};

// Section and key names as DOSBox compares them, as C strings: up to a NUL byte. Values are read
// whole, but for cycles, which config -writeconf gives back up to the NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The blanks of C's isspace, which DOSBox's number and flag values are read past.
bool IsStreamSpace(char c) { return IsConfigBlank(c) || c == '\v'; }

// The first word, as C++'s stream extraction reads a word.
std::string_view StreamWord(std::string_view text) {
  while (!text.empty() && IsStreamSpace(text.front())) text.remove_prefix(1);
  return text.substr(0, static_cast<std::size_t>(
                            std::find_if(text.begin(), text.end(), IsStreamSpace) - text.begin()));
}

// A number as C++'s stream extraction reads one: blanks, a sign and digits, with whatever
// follows left; nothing without a digit.
std::optional<long long> StreamNumber(std::string_view text) {
  while (!text.empty() && IsStreamSpace(text.front())) text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long n = 0;
  for (; !text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix(1)) {
    n = std::min<long long>(n * 10 + (text.front() - '0'), INT_MAX);
  }
  return negative ? -n : n;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool FlagValue(std::string_view text) {
  const std::string_view word = StreamWord(text);
  if (word.empty()) return true;
  const char first = AsciiLower(word.front());
  return !(first == '0' || first == 'f' || first == 'd' || SameIgnoringAsciiCase(word, "off"));
}

// The value as DOSBox holds it once read, as config -writeconf would write it back.
std::string Held(Kind kind, std::string_view text) {
  switch (kind) {
    case Kind::Memsize:
      return std::to_string(StreamNumber(text).value_or(0));
    case Kind::Cycles: {
      text = UpToNul(text);
      const std::string_view word = text.substr(0, text.find(' '));
      const bool known = word == "auto" || word == "fixed" || word == "max" || StreamNumber(word);
      return std::string(known ? text : "auto");
    }
    case Kind::SbType:
      for (std::string_view type : kSbTypes) {
        if (SameIgnoringAsciiCase(text, type)) return std::string(type);
      }
      return "sb16";
    case Kind::Flag:
      break;
  }
  return FlagValue(text) ? "true" : "false";
}

// The list item a held value stands for: a number, or for cycles "fixed" and a number, with
// leading zeros.
std::optional<std::string> ListItem(Kind kind, std::string_view held) {
  if (kind == Kind::Cycles && held.starts_with("fixed ")) {
    held.remove_prefix(5);
    while (held.starts_with(' ')) held.remove_prefix(1);
  }
  if (!AllDigits(held) && kind == Kind::Cycles) return std::nullopt;
  const auto n = StreamNumber(held);
  return n ? std::optional(std::to_string(*n)) : std::nullopt;
}

// What DOSBox runs with for the key: its line's value as DOSBox holds it, or its default.
std::string Held(const Setting& setting, const Value& value) {
  return value.line ? Held(setting.kind, value.text) : std::string(setting.byDefault);
}

std::string KeyLine(const Setting& setting, const Value& value) {
  return std::string(setting.key) + "=" + Quoted(value.text);
}

std::string NoLine(const Setting& setting) {
  return "no " + std::string(setting.key) + "= line in [" + std::string(setting.section) +
         "]; DOSBox's default, " + std::string(setting.byDefault) + ",";
}

std::optional<int> ListPick(std::span<const std::string_view> items, const Setting& setting,
                            const Value& value, std::string_view owner, FileNotes& notes) {
  const std::string held = Held(setting, value);
  const auto item = ListItem(setting.kind, held);
  const auto found = item ? std::find(items.begin(), items.end(), *item) : items.end();
  const std::string none = "not one of " + std::string(owner) + " values; nothing picked";
  if (!value.line) {
    notes.Add(0, NoLine(setting) + (found != items.end() ? " is picked" : " is " + none));
  } else if (found != items.end() && *found != value.text) {
    notes.Add(value.line,
              KeyLine(setting, value) + " is taken as " + *item + ", as DOSBox takes it");
  } else if (found == items.end()) {
    notes.Add(value.line,
              KeyLine(setting, value) +
                  (held == value.text ? " is "
                                      : " is taken by DOSBox as " + Quoted(held) + ", which is ") +
                  none);
  }
  if (found == items.end()) return std::nullopt;
  return static_cast<int>(found - items.begin());
}

void TakeSbType(const Setting& setting, const Value& value, GameSettings& s, FileNotes& notes) {
  const std::string held = Held(setting, value);
  s.SoundBlaster = held != "none";
  if (!value.line) {
    notes.Add(0, NoLine(setting) + " is shown as SoundBlaster on");
  } else if (!SameIgnoringAsciiCase(value.text, held)) {
    notes.Add(value.line, KeyLine(setting, value) + " is not a type DOSBox knows; DOSBox's " +
                              "default, sb16, is shown as SoundBlaster on");
  } else if (held != "none" && held != "sb16") {
    notes.Add(value.line, KeyLine(setting, value) +
                              " is taken as SoundBlaster on, which Save writes as sbtype=sb16");
  }
}

void TakeFlag(const Setting& setting, const Value& value, GameSettings& s, FileNotes& notes) {
  const std::string held = Held(setting, value);
  s.*setting.flag = held == "true";
  if (!value.line) {
    notes.Add(0, NoLine(setting) + " is shown");
  } else if (!SameIgnoringAsciiCase(value.text, held)) {
    notes.Add(value.line,
              KeyLine(setting, value) + " is taken as " + held + ", as DOSBox takes it");
  }
}

// A key without a line counts at DOSBox's default.
void TakeValues(const std::array<Value, kSettings.size()>& values, GameSettings& s,
                FileNotes& notes) {
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const Setting& setting = kSettings[i];
    switch (setting.kind) {
      case Kind::Memsize:
        s.RamChoice =
            ListPick(RamItems(), setting, values[i], std::string(kRamListLabel) + "'s", notes);
        break;
      case Kind::Cycles:
        s.CyclesChoice =
            ListPick(CyclesItems(), setting, values[i], std::string(kCyclesListLabel) + "'", notes);
        break;
      case Kind::SbType:
        TakeSbType(setting, values[i], s, notes);
        break;
      case Kind::Flag:
        TakeFlag(setting, values[i], s, notes);
        break;
    }
  }
}

// DOSBox's batch reader drops every CR, a line's last ones and any inside it.
std::string WithoutCr(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// A line of a batch file as DOS reads its % signs: "%%" is one, %1 to %9 are the batch's
// parameters (there are none in [autoexec]) and a lone % is dropped. Nothing for %0 or a
// %NAME%, which only the running DOS can expand.
struct BatchText {
  std::optional<std::string> text;
  bool asWritten = true;  // whether it holds no other % than "%%"
};

BatchText ReadBatchText(std::string_view text) {
  BatchText read{std::string(), true};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '%') {
      *read.text += text[i];
    } else if (next == '%') {
      *read.text += '%';
      ++i;
    } else {
      read.asWritten = false;
      if (next >= '1' && next <= '9') {
        ++i;
      } else if (next == '0' || text.find('%', i + 1) != std::string_view::npos) {
        read.text.reset();
        return read;
      }
    }
  }
  return read;
}

// The next word of a command line as DOS parts it, at spaces only; a word in double quotes
// runs to the closing one, or to the end of the line.
std::string_view NextWord(std::string_view& rest, bool& quoted) {
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  quoted = rest.starts_with('"');
  if (quoted) {
    const auto close = rest.find('"', 1);
    const std::string_view word =
        rest.substr(1, close == std::string_view::npos ? close : close - 1);
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    return word;
  }
  const std::string_view word = rest.substr(0, rest.find(' '));
  rest.remove_prefix(word.size());
  return word;
}

// A mount command's words: "-u" first unmounts; otherwise a drive, a folder and options, whose
// names DOSBox takes in any case and whose -t type only as written.
struct MountCommand {
  char drive = 0;  // in capitals; 0 where the line names none
  bool unmount = false;
  std::optional<std::string_view> path;
  bool pathQuoted = false;
  bool quoteAfterPath = false;  // a character right after the path's closing quote
  std::string_view type = "dir";
};

char DriveLetter(std::string_view word) {
  if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
  if (word.size() != 1) return 0;
  const char c = word[0];
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : '\0';
}

MountCommand ReadMountWords(std::string_view rest) {
  MountCommand mount;
  bool quoted = false;
  std::vector<std::string_view> words;
  while (!rest.empty() && words.size() < 2) {
    const std::string_view word = NextWord(rest, quoted);
    if (word.starts_with('-') && !quoted) {
      if (SameIgnoringAsciiCase(word, "-u") && words.empty()) {
        mount.unmount = true;
      } else if (SameIgnoringAsciiCase(word, "-t")) {
        const std::string_view type = NextWord(rest, quoted);
        if (!type.empty()) mount.type = type;
      } else {
        for (std::string_view option : {"-size", "-freesize", "-label", "-usecd"}) {
          if (SameIgnoringAsciiCase(word, option)) NextWord(rest, quoted);
        }
      }
    } else if (!word.empty() || quoted) {
      words.push_back(word);
      if (words.size() == 2) {
        mount.pathQuoted = quoted;
        mount.quoteAfterPath = quoted && !rest.empty() && rest[0] != ' ';
      }
    }
  }
  // Options after the folder still count, as the type does.
  while (!rest.empty()) {
    const std::string_view word = NextWord(rest, quoted);
    if (SameIgnoringAsciiCase(word, "-t")) {
      const std::string_view type = NextWord(rest, quoted);
      if (!type.empty()) mount.type = type;
    }
  }
  if (!words.empty()) mount.drive = DriveLetter(words[0]);
  if (words.size() >= 2 && !mount.unmount) mount.path = words[1];
  return mount;
}

// The folder of a mount of C below the card root, or nothing with a note.
MountLine MountedFolder(int line, const MountCommand& mount, FileNotes& notes) {
  const std::string_view written = *mount.path;
  // DOSBox mounts nothing where a quote sits inside the path or right after its closing one.
  if (written.find('"') != std::string_view::npos || mount.quoteAfterPath) {
    notes.Add(line,
              "the mount line's path holds a double quote DOSBox does not read; "
              "not taken");
    return MountLine{line, std::nullopt};
  }
  const BatchText path = ReadBatchText(written);
  const std::string_view root = kCardRoot;
  if (!path.text) {
    notes.Add(line, "the mount line's path " + Quoted(written) +
                        " holds %0 or a %NAME% that only DOS can expand; not taken");
    return MountLine{line, std::nullopt};
  }
  if (!std::string_view(*path.text).starts_with(root) || !FitsOneLine(*path.text)) {
    notes.Add(line, "the mount line's path " + Quoted(*path.text) + " is not a folder below " +
                        std::string(root) + "; not taken");
    return MountLine{line, std::nullopt};
  }
  if (!path.asWritten) {
    notes.Add(line, "the mount line's path " + Quoted(written) + " is read by DOS as " +
                        Quoted(*path.text) + ", its % signs read as a batch file's");
  }
  if (path.text->size() > kLongestMountedPath) {
    notes.Add(line, "DOSBox 0.74 will not start this file: the mount line's path is " +
                        std::to_string(path.text->size()) +
                        " bytes, and DOSBox aborts at start "
                        "on one over " +
                        std::to_string(kLongestMountedPath));
  }
  return MountLine{line, path.text->substr(root.size())};
}

void TakeGameLine(int number, std::string_view text, GameSettings& s, FileNotes& notes) {
  if (!FitsOneLine(text)) {
    notes.Add(number, std::string(kGameExeLabel) + " holds a line break; not taken");
    return;
  }
  const BatchText command = ReadBatchText(text);
  if (!command.text) {
    notes.Add(number, Quoted(text) + " holds %0 or a %NAME% that only DOS can expand; " +
                          std::string(kGameExeLabel) + " not taken");
    return;
  }
  if (!command.asWritten) {
    notes.Add(number, Quoted(text) + " runs in DOS as " + Quoted(*command.text) +
                          ", its % signs read as a batch file's; " + std::string(kGameExeLabel) +
                          " shows that");
  }
  s.GameExe = *command.text;
}

// A line of [autoexec] as DOSBox's batch reader gives it to the shell: every CR dropped.
struct BatchSource {
  int number;
  std::string text;
  bool innerCr;  // a CR stood before other text, not only at the line's end
  bool blankAfterDrive;
};

// [autoexec] run as DOSBox's shell runs it, line by line: the drives mounted and unmounted, the
// current drive, C:'s current folder, and the first command run on C: taken as the game's.
class Autoexec {
 public:
  Autoexec(GameSettings& s, FileNotes& notes) : s_(s), notes_(notes) {}

  void Run(const std::vector<BatchSource>& lines) {
    for (const BatchSource& line : lines) {
      if (!Step(line)) break;
    }
    if (!taken_ && drive_ == 'C' && blankCommand_) {
      TakeGameLine(blankCommand_->number, blankCommand_->text, s_, notes_);
      TakeGame(*blankCommand_);
    }
  }

  // The folder the game runs in below the card root, by its mount and C:'s current folder.
  std::optional<MountLine> Folder() const {
    const auto& mount = taken_ ? gameMount_ : mount_;
    if (!mount || !mount->below) return mount;
    const auto& dir = taken_ ? gameDir_ : dir_;
    MountLine folder = *mount;
    for (const auto& part : dir) *folder.below += (folder.below->empty() ? "" : "/") + part;
    return folder;
  }

 private:
  // False where DOSBox ends the batch here.
  bool Step(const BatchSource& line) {
    const BatchLine read = ReadBatchLine(line.text);
    if (taken_) {
      if (read.action != BatchAction::Nothing) {
        notes_.Add(line.number, Quoted(line.text) +
                                    " runs after the game; the window keeps only the game's "
                                    "line, and Save writes none after it");
      }
      return true;
    }
    switch (read.action) {
      case BatchAction::Nothing:
        if (line.blankAfterDrive && drive_ == 'C') blankCommand_ = line;
        return true;
      case BatchAction::DriveSwitch:
        if (mounted_.find(read.drive) != std::string::npos) {
          drive_ = read.drive;
        } else if (read.drive == 'C') {
          notes_.Add(line.number, Quoted(line.text) +
                                      " switches to no drive: C: is not mounted here, and no "
                                      "game runs from it");
        }
        if (read.drive == 'C') blankCommand_.reset();
        return true;
      case BatchAction::Mount:
        Mount(line.number, read.rest);
        return true;
      case BatchAction::ChangeDir:
        ChangeDir(line, read.rest);
        return true;
      case BatchAction::Exit:
        notes_.Add(line.number, Quoted(line.text) + " ends DOSBox before any game runs; " +
                                    std::string(kGameExeLabel) + " not taken");
        return false;
      case BatchAction::Other:
        break;
    }
    if (drive_ != 'C') return true;  // DOSBox's own programs, before the game's drive
    if (line.innerCr) {
      notes_.Add(line.number, "the line holds a CR, which DOS drops; " +
                                  std::string(kGameExeLabel) + " shows the line without it");
    }
    TakeGameLine(line.number, line.text, s_, notes_);
    TakeGame(line);
    return true;
  }

  void TakeGame(const BatchSource& line) {
    taken_ = true;
    gameMount_ = mount_;
    gameDir_ = dir_;
    if (!dir_.empty() && mount_ && mount_->below) {
      std::string dos = "C:";
      for (const auto& part : dir_) dos += "\\" + part;
      notes_.Add(cdLine_, Quoted(cdText_) + " leaves the game at line " +
                              std::to_string(line.number) + " to run in " + dos +
                              ", whose folder the directories show; Save mounts that folder "
                              "as C: and writes no cd line");
    }
  }

  void Mount(int number, std::string_view rest) {
    const MountCommand mount = ReadMountWords(rest);
    if (!mount.drive) return;
    const auto at = mounted_.find(mount.drive);
    if (mount.unmount) {
      if (at == std::string::npos || mount.drive == 'Z') return;
      mounted_.erase(at, 1);
      if (drive_ == mount.drive) drive_ = 'Z';
      if (mount.drive == 'C') {
        mount_.reset();
        dir_.clear();
      }
      return;
    }
    if (!mount.path || at != std::string::npos) return;  // DOSBox mounts no drive twice
    const bool known = mount.type == "dir" || mount.type == "floppy" || mount.type == "cdrom";
    if (mount.drive != 'C') {
      if (known) mounted_ += mount.drive;
      return;
    }
    if (!known) {
      notes_.Add(number, "-t " + Quoted(mount.type) +
                             " is no type DOSBox's mount knows (it reads dir, floppy and cdrom, "
                             "in small letters only); C: is not mounted");
      return;
    }
    mounted_ += 'C';
    mount_ = MountedFolder(number, mount, notes_);
    if (mount.type != "dir") {
      notes_.Add(number, "C: is mounted as a " +
                             std::string(mount.type == "cdrom" ? "CD-ROM" : "floppy") +
                             " drive (-t " + std::string(mount.type) +
                             "); Save mounts the folder as a plain drive");
    }
  }

  void ChangeDir(const BatchSource& line, std::string_view path) {
    char drive = drive_;
    if (path.size() >= 2 && path[1] == ':') {
      drive = DriveLetter(path.substr(0, 2));
      path.remove_prefix(2);
    }
    if (drive != 'C' || !mount_ || path.empty()) return;
    if (path.front() == '\\' || path.front() == '/') dir_.clear();
    while (!path.empty()) {
      const auto end = std::min(path.find('\\'), path.find('/'));
      const std::string_view part = path.substr(0, end);
      path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (!dir_.empty()) dir_.pop_back();
      } else {
        dir_.emplace_back(part);
      }
    }
    cdLine_ = line.number;
    cdText_ = line.text;
  }

  GameSettings& s_;
  FileNotes& notes_;
  std::string mounted_ = "Z";
  char drive_ = 'Z';
  std::optional<MountLine> mount_;  // C:'s, where it is a folder's
  std::vector<std::string> dir_;    // C:'s current folder
  int cdLine_ = 0;
  std::string cdText_;
  bool taken_ = false;
  std::optional<MountLine> gameMount_;
  std::vector<std::string> gameDir_;
  // A line of blanks right after "c:", which runs nothing, kept as Save wrote it where no
  // command follows.
  std::optional<BatchSource> blankCommand_;
};

}  // namespace

EmulatorConfigRead ReadEmulatorConfig(std::string_view bytes, GameSettings& s, FileNotes& notes) {
  std::optional<MapperFileLine> mapperFile;
  std::size_t section = kNoSection;
  bool takenKeys = false;  // whether the section has keys that are taken
  std::array<Value, kSettings.size()> values{};
  std::vector<BatchSource> batch;
  int driveLine = 0;

  bool batchEnded = false;  // at a NUL byte, past which DOSBox's batch reads nothing
  std::size_t batchBytes = 0;
  LineReader lines(bytes, notes, LineReader::Nul::Keep);
  for (TextLine line; lines.Next(line);) {
    const std::string_view text = Trimmed(line.text);
    if (section == kAutoexec && line.number == driveLine + 1 && text.empty() && driveLine &&
        !batchEnded) {
      batch.push_back({line.number, WithoutCr(line.text), false, true});
    }
    if (text.empty() || text.front() == '#' || text.front() == '%') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      if (close == std::string_view::npos) continue;
      const std::string_view name = UpToNul(text.substr(1, close - 1));
      const auto known = std::find_if(kSections.begin(), kSections.end(), [&](auto other) {
        return SameIgnoringAsciiCase(name, other);
      });
      if (known == kSections.end()) continue;
      section = static_cast<std::size_t>(known - kSections.begin());
      takenKeys = std::any_of(kSettings.begin(), kSettings.end(),
                              [&](const Setting& setting) { return setting.section == *known; });
      continue;
    }
    if (section == kAutoexec) {
      const bool within = batchBytes <= kLargestAutoexec;
      batchBytes += text.size() + 1;
      if (within && batchBytes > kLargestAutoexec) {
        notes.Add(line.number, "DOSBox 0.74 will not start this file: [autoexec] passes " +
                                   std::to_string(kLargestAutoexec) +
                                   " bytes at this line, and DOSBox stops at start with "
                                   "\"Autoexec.bat file overflow\", running nothing");
      }
      if (batchEnded) continue;
      std::string_view batchLine = line.text;
      if (const auto nul = batchLine.find('\0'); nul != std::string_view::npos) {
        if (text.front() == '\0') {
          notes.Add(line.number, "the line starts with a NUL byte; DOSBox skips it");
          continue;
        }
        notes.Add(line.number,
                  "the line holds a NUL byte, where DOSBox's batch ends: it runs the line up to "
                  "it, and no line after it");
        batchLine = batchLine.substr(0, nul);
        batchEnded = true;
      }
      std::string command = WithoutCr(batchLine);
      const bool innerCr = Trimmed(batchLine).find('\r') != std::string_view::npos;
      const BatchLine read = ReadBatchLine(command);
      if (read.action == BatchAction::DriveSwitch && read.drive == 'C') driveLine = line.number;
      batch.push_back({line.number, std::move(command), innerCr, false});
      continue;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = UpToNul(Trimmed(text.substr(0, equals)));
    if (section < kSections.size() && kSections[section] == "sdl" &&
        SameIgnoringAsciiCase(key, "mapperfile")) {
      const std::string_view name = Trimmed(text.substr(equals + 1));
      mapperFile = MapperFileLine{line.number, std::string(name.substr(0, name.find('\0')))};
    }
    for (const Longest& longest : kLongestValues) {
      const std::size_t valueBytes = Trimmed(text.substr(equals + 1)).size();
      if (section < kSections.size() && longest.section == kSections[section] &&
          SameIgnoringAsciiCase(key, longest.key) && valueBytes > longest.bytes) {
        notes.Add(line.number, "DOSBox 0.74 will not start this file: the " +
                                   std::string(longest.key) + "= value is " +
                                   std::to_string(valueBytes) +
                                   " bytes, and DOSBox aborts at start "
                                   "on one over " +
                                   std::to_string(longest.bytes));
      }
    }
    if (!takenKeys) continue;
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
      if (kSettings[i].section == kSections[section] &&
          SameIgnoringAsciiCase(key, kSettings[i].key)) {
        values[i] = {line.number, Trimmed(text.substr(equals + 1))};
      }
    }
  }
  Autoexec autoexec(s, notes);
  autoexec.Run(batch);
  TakeValues(values, s, notes);
  return {autoexec.Folder(), mapperFile};
}

}  // namespace orvandel::reading
