// SPDX-License-Identifier: GPL-3.0-or-later
// dosbox.conf read as DOSBox reads it: each line trimmed, "#" and "%" lines skipped, sections
// and keys in any case and order, the last of a key's lines counting; [autoexec] is DOSBox's
// own batch, where the line after "c:" is the game's command, taken as it stands.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "reading/Readers.h"
#include "reading/TextLines.h"

namespace orvandel::reading {

namespace {

struct Setting {
  std::string_view section;
  std::string_view key;
};

// The keys that are taken, by section; the indices below follow this order.
constexpr std::array<Setting, 8> kSettings{{
    {"dosbox", "memsize"},
    {"cpu", "cycles"},
    {"sblaster", "sbtype"},
    {"gus", "gus"},
    {"speaker", "pcspeaker"},
    {"dos", "xms"},
    {"dos", "ems"},
    {"dos", "umb"},
}};
constexpr std::size_t kMemsize = 0, kCycles = 1, kSbtype = 2, kFirstFlag = 3;
constexpr std::array<bool GameSettings::*, 5> kFlags{&GameSettings::Gus, &GameSettings::PcSpeaker,
                                                     &GameSettings::Xms, &GameSettings::Ems,
                                                     &GameSettings::Umb};

struct Value {
  int line = 0;
  std::string_view text;
};

std::string KeyLine(std::size_t setting, const Value& value) {
  return std::string(kSettings[setting].key) + "=" + Shown(value.text);
}

std::optional<int> ListPick(std::span<const std::string_view> items, std::size_t setting,
                            const Value& value, std::string_view owner, FileNotes& notes) {
  const auto found = std::find(items.begin(), items.end(), value.text);
  if (found != items.end()) return static_cast<int>(found - items.begin());
  notes.Add(value.line, KeyLine(setting, value) + " is not one of " + std::string(owner) +
                            " values; nothing picked");
  return std::nullopt;
}

void TakeValues(const std::array<Value, kSettings.size()>& values, GameSettings& s,
                FileNotes& notes) {
  if (values[kMemsize].line) {
    s.RamChoice =
        ListPick(RamItems(), kMemsize, values[kMemsize], std::string(kRamListName) + "'s", notes);
  }
  if (values[kCycles].line) {
    s.CyclesChoice = ListPick(CyclesItems(), kCycles, values[kCycles],
                              std::string(kCyclesListName) + "'", notes);
  }
  if (const auto& sbtype = values[kSbtype]; sbtype.line) {
    s.SoundBlaster = !SameIgnoringAsciiCase(sbtype.text, "none");
    if (s.SoundBlaster && !SameIgnoringAsciiCase(sbtype.text, "sb16")) {
      notes.Add(sbtype.line, KeyLine(kSbtype, sbtype) +
                                 " is taken as SoundBlaster on, which Save writes as sbtype=sb16");
    }
  }
  for (std::size_t i = 0; i < kFlags.size(); ++i) {
    const auto& flag = values[kFirstFlag + i];
    if (!flag.line) continue;
    if (SameIgnoringAsciiCase(flag.text, "true") || SameIgnoringAsciiCase(flag.text, "false")) {
      s.*kFlags[i] = SameIgnoringAsciiCase(flag.text, "true");
    } else {
      notes.Add(flag.line, KeyLine(kFirstFlag + i, flag) + " is neither true nor false; left off");
    }
  }
}

bool StartsWithWord(std::string_view& text, std::string_view word) {
  if (text.size() <= word.size() || !SameIgnoringAsciiCase(text.substr(0, word.size()), word) ||
      !IsBlank(text[word.size()])) {
    return false;
  }
  text = Trimmed(text.substr(word.size()));
  return true;
}

// "mount C" and a path, in double quotes or up to the next blank; a doubled % is DOSBox's
// batch escape of one. Nothing for a line that mounts something else.
std::optional<MountLine> ReadMountLine(const TextLine& line, FileNotes& notes) {
  std::string_view rest = Trimmed(line.text);
  if (!StartsWithWord(rest, "mount") || !StartsWithWord(rest, "c")) return std::nullopt;
  std::string_view path;
  if (rest.front() == '"') {
    const auto close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      notes.Add(line.number, "the mount line's path has no closing quote; not taken");
      return MountLine{line.number, std::nullopt};
    }
    path = rest.substr(1, close - 1);
  } else {
    path = rest.substr(0, static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), IsBlank) -
                                                   rest.begin()));
  }
  std::string unescaped;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unescaped += path[i];
    if (path[i] == '%' && i + 1 < path.size() && path[i + 1] == '%') ++i;
  }
  const std::string_view root = kCardRoot;
  if (!std::string_view(unescaped).starts_with(root) || !FitsOneLine(unescaped)) {
    notes.Add(line.number, "the mount line's path " + Shown(unescaped) + " is not a folder below " +
                               std::string(root) + "; not taken");
    return MountLine{line.number, std::nullopt};
  }
  return MountLine{line.number, unescaped.substr(root.size())};
}

}  // namespace

std::optional<MountLine> ReadEmulatorConfig(std::string_view bytes, GameSettings& s,
                                            FileNotes& notes) {
  enum class Section { Other, Taken, Autoexec };
  Section section = Section::Other;
  std::string_view sectionName;  // of a section with keys that are taken
  std::array<Value, kSettings.size()> values{};
  std::optional<MountLine> mount;
  int driveLine = 0;  // the "c:" line's

  LineReader lines(bytes, notes);
  for (TextLine line; lines.Next(line);) {
    if (driveLine > 0 && line.number == driveLine + 1) {
      if (FitsOneLine(line.text)) {
        s.GameExe = line.text;
      } else {
        notes.Add(line.number, std::string(kGameExeName) + " holds a line break; not taken");
      }
    }
    const std::string_view text = Trimmed(line.text);
    if (text.empty() || text.front() == '#' || text.front() == '%') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      if (close == std::string_view::npos) continue;
      sectionName = text.substr(1, close - 1);
      section = SameIgnoringAsciiCase(sectionName, "autoexec") ? Section::Autoexec : Section::Other;
      for (const auto& setting : kSettings) {
        if (SameIgnoringAsciiCase(sectionName, setting.section)) section = Section::Taken;
      }
      continue;
    }
    if (section == Section::Autoexec) {
      if (!mount) mount = ReadMountLine(line, notes);
      if (driveLine == 0 && SameIgnoringAsciiCase(text, "c:")) driveLine = line.number;
      continue;
    }
    if (section != Section::Taken) continue;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(text.substr(0, equals));
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
      if (SameIgnoringAsciiCase(sectionName, kSettings[i].section) &&
          SameIgnoringAsciiCase(key, kSettings[i].key)) {
        values[i] = {line.number, Trimmed(text.substr(equals + 1))};
      }
    }
  }
  TakeValues(values, s, notes);
  return mount;
}

}  // namespace orvandel::reading
