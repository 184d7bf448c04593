// SPDX-License-Identifier: GPL-3.0-or-later
// dosbox.conf read as DOSBox 0.74 reads it: each line trimmed of its blanks, "#" and "%" lines
// skipped, a header of one of DOSBox's sections opening it (a header of any other leaves the
// section before it going on), keys in any case, the last of a key's lines counting, each value
// taken by DOSBox's rule for its kind and a key without a line at DOSBox's default. [autoexec]
// is DOSBox's own batch: the game's command is its line after "c:", its % signs read as DOS
// reads a batch file's.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <span>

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

// The types config -writeconf lists for sbtype, in any case; DOSBox takes its default for any
// other word.
constexpr std::string_view kSbTypes[] = {"sb1", "sb2", "sbpro1", "sbpro2", "sb16", "gb", "none"};

struct Value {
  int line = 0;  // 0: the file has no line for the key
  std::string_view text;
};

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

// A key without a line counts at DOSBox's default, unless a line left out for a NUL byte may
// have been the key's: DOSBox reads past a NUL.
void TakeValues(const std::array<Value, kSettings.size()>& values, bool linesSkipped,
                GameSettings& s, FileNotes& notes) {
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const Setting& setting = kSettings[i];
    if (!values[i].line && linesSkipped) continue;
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

// "mount C" (or c:, with options such as -t dir) and a folder. Nothing for a line that mounts
// another drive or is no mount command.
std::optional<MountLine> ReadMountLine(const TextLine& line, FileNotes& notes) {
  std::string_view rest = Trimmed(line.text);
  if (rest.starts_with('@')) rest.remove_prefix(1);
  bool quoted = false;
  if (!SameIgnoringAsciiCase(NextWord(rest, quoted), "mount")) return std::nullopt;
  std::vector<std::string_view> words;
  while (!rest.empty() && words.size() < 2) {
    const std::string_view word = NextWord(rest, quoted);
    if (word.starts_with('-')) {
      for (std::string_view option : {"-t", "-size", "-freesize", "-label", "-usecd"}) {
        if (SameIgnoringAsciiCase(word, option)) NextWord(rest, quoted);
      }
    } else if (!word.empty() || quoted) {
      words.push_back(word);
    }
  }
  if (words.empty() ||
      !(SameIgnoringAsciiCase(words[0], "c") || SameIgnoringAsciiCase(words[0], "c:"))) {
    return std::nullopt;
  }
  if (words.size() < 2) return std::nullopt;
  const std::string_view written = words[1];
  // DOSBox mounts nothing where a quote sits inside the path or right after its closing one.
  if (written.find('"') != std::string_view::npos || (quoted && !rest.empty() && rest[0] != ' ')) {
    notes.Add(line.number,
              "the mount line's path holds a double quote DOSBox does not read; "
              "not taken");
    return MountLine{line.number, std::nullopt};
  }
  const BatchText path = ReadBatchText(written);
  const std::string_view root = kCardRoot;
  if (!path.text) {
    notes.Add(line.number, "the mount line's path " + Quoted(written) +
                               " holds %0 or a %NAME% that only DOS can expand; not taken");
    return MountLine{line.number, std::nullopt};
  }
  if (!std::string_view(*path.text).starts_with(root) || !FitsOneLine(*path.text)) {
    notes.Add(line.number, "the mount line's path " + Quoted(*path.text) +
                               " is not a folder below " + std::string(root) + "; not taken");
    return MountLine{line.number, std::nullopt};
  }
  if (!path.asWritten) {
    notes.Add(line.number, "the mount line's path " + Quoted(written) + " is read by DOS as " +
                               Quoted(*path.text) + ", its % signs read as a batch file's");
  }
  return MountLine{line.number, path.text->substr(root.size())};
}

void TakeGameLine(const TextLine& line, GameSettings& s, FileNotes& notes) {
  std::string_view text = line.text;
  // The rest of a line end such as CR CR LF: DOSBox trims it.
  while (text.ends_with('\r')) text.remove_suffix(1);
  if (!FitsOneLine(text)) {
    notes.Add(line.number, std::string(kGameExeLabel) + " holds a line break; not taken");
    return;
  }
  const BatchText command = ReadBatchText(text);
  if (!command.text) {
    notes.Add(line.number, Quoted(text) + " holds %0 or a %NAME% that only DOS can expand; " +
                               std::string(kGameExeLabel) + " not taken");
    return;
  }
  if (!command.asWritten) {
    notes.Add(line.number, Quoted(text) + " runs in DOS as " + Quoted(*command.text) +
                               ", its % signs read as a batch file's; " +
                               std::string(kGameExeLabel) + " shows that");
  }
  s.GameExe = *command.text;
}

}  // namespace

std::optional<MountLine> ReadEmulatorConfig(std::string_view bytes, GameSettings& s,
                                            FileNotes& notes) {
  std::size_t section = kNoSection;
  bool takenKeys = false;  // whether the section has keys that are taken
  std::array<Value, kSettings.size()> values{};
  std::optional<MountLine> mount;
  enum class Game { BeforeDrive, Next, Taken } game = Game::BeforeDrive;
  int driveLine = 0;
  // A line of blanks right after "c:", which runs nothing, kept as Save wrote it where no
  // command follows.
  std::optional<TextLine> blankCommand;

  LineReader lines(bytes, notes);
  for (TextLine line; lines.Next(line);) {
    const std::string_view text = Trimmed(line.text);
    if (game == Game::Next && line.number == driveLine + 1 && text.empty()) blankCommand = line;
    if (text.empty() || text.front() == '#' || text.front() == '%') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      if (close == std::string_view::npos) continue;
      const std::string_view name = text.substr(1, close - 1);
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
      if (!mount) mount = ReadMountLine(line, notes);
      if (game == Game::Next) {
        TakeGameLine(line, s, notes);
        game = Game::Taken;
      } else if (game == Game::BeforeDrive && SameIgnoringAsciiCase(text, "c:")) {
        game = Game::Next;
        driveLine = line.number;
      }
      continue;
    }
    if (!takenKeys) continue;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(text.substr(0, equals));
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
      if (kSettings[i].section == kSections[section] &&
          SameIgnoringAsciiCase(key, kSettings[i].key)) {
        values[i] = {line.number, Trimmed(text.substr(equals + 1))};
      }
    }
  }
  if (game == Game::Next && blankCommand) TakeGameLine(*blankCommand, s, notes);
  TakeValues(values, lines.SkippedAny(), s, notes);
  return mount;
}

}  // namespace orvandel::reading
