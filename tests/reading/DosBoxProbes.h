// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "model/GameSettings.h"
#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel::test {

// Fixture text with its marks for bytes a line cannot show put back.
inline std::string Unmarked(std::string text) {
  for (const auto& [mark, byte] : {std::pair<std::string, std::string>{"<NUL>", {'\0'}},
                                   {"<LF>", "\n"},
                                   {"<CR>", "\r"},
                                   {"<TAB>", "\t"}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, mark.size(), byte);
    }
  }
  return text;
}

// One [autoexec] DOSBox 0.74 was run on, and where its programs ran, from
// tests/reading/autoexec-probes.txt.
struct AutoexecProbe {
  std::string name;
  std::vector<std::string> ran;  // "dosbox/games/keen/GAME.TXT": the marker each program made
  std::string autoexec;          // the section's lines, LF-ended, its lone CRs restored
};

inline std::vector<AutoexecProbe> AutoexecProbes(const std::string& fixture) {
  std::vector<AutoexecProbe> probes;
  std::istringstream in(Fixture(fixture));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("# ") || line.empty()) continue;
    if (line.starts_with("== ")) {
      probes.push_back({line.substr(3), {}, {}});
      std::getline(in, line);
      std::istringstream ran(line.substr(4));
      for (std::string marker; ran >> marker;) {
        if (marker != "nothing") probes.back().ran.push_back(marker);
      }
      continue;
    }
    probes.back().autoexec += Unmarked(line) + "\n";
  }
  return probes;
}

// A mapperfile= line DOSBox 0.74 was started with, and the name its mapper opened ("-": none),
// from tests/reading/mapperfile-probes.txt.
struct MapperFileProbe {
  std::string line;  // replaces the save's "mapperfile=mapper.txt"
  std::string opened;
};

inline std::vector<MapperFileProbe> MapperFileProbes() {
  std::vector<MapperFileProbe> probes;
  std::istringstream in(Fixture("reading/mapperfile-probes.txt"));
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("== ")) continue;
    const std::string text = Unmarked(line.substr(3));
    std::getline(in, line);
    probes.push_back({text, line.substr(7)});
  }
  return probes;
}

// A mapper.txt DOSBox 0.74 loaded, the keys pressed in its window and whether that ended DOSBox,
// from tests/reading/mapper-probes.txt.
struct MapperProbe {
  std::string name;
  std::string pressed;  // as xdotool names the keys: "a", "ctrl+a"
  bool ended = false;
  std::string mapper;
};

inline std::vector<MapperProbe> MapperProbes() {
  std::vector<MapperProbe> probes;
  std::istringstream in(Fixture("reading/mapper-probes.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("== ")) {
      probes.push_back({line.substr(3), {}, false, {}});
      std::getline(in, line);
      probes.back().pressed = line.substr(8);
      std::getline(in, line);
      probes.back().ended = line == "ended yes";
    } else if (!probes.empty()) {
      probes.back().mapper += Unmarked(line) + "\n";
    }
  }
  return probes;
}

// Lines of the full save's dosbox.conf replaced by lines holding a NUL byte, and the key as
// DOSBox 0.74 held it then, from tests/reading/nul-probes.txt.
struct NulProbe {
  std::vector<std::pair<std::string, std::string>> edits;  // the first line starting with each
  std::string key;
  std::string held;
};

inline std::vector<NulProbe> NulProbes() {
  std::vector<NulProbe> probes(1);
  std::istringstream in(Fixture("reading/nul-probes.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("== ")) {
      std::string to;
      std::getline(in, to);
      probes.back().edits.push_back({line.substr(3), Unmarked(to.substr(3))});
    } else if (line.starts_with("held ")) {
      const auto equals = line.find('=');
      probes.back().key = line.substr(5, equals - 5);
      probes.back().held = line.substr(equals + 1);
      probes.emplace_back();
    }
  }
  probes.pop_back();
  return probes;
}

inline std::string Edited(std::string text, const NulProbe& probe) {
  for (const auto& [from, to] : probe.edits) {
    const auto at = ("\n" + text).find("\n" + from);
    text.replace(at, from.size(), to);
  }
  return text;
}

// A file DOSBox 0.74 stops on at start, or the longest of its kind it starts on, from
// tests/reading/stop-probes.txt.
struct StopProbe {
  std::string kind;  // "autoexec" or the key whose line is long
  std::size_t bytes;
  bool stops;
};

inline std::vector<StopProbe> StopProbes() {
  std::vector<StopProbe> probes;
  std::istringstream in(Fixture("reading/stop-probes.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream words(line);
    StopProbe probe;
    std::string outcome;
    words >> probe.kind >> probe.bytes >> outcome;
    probe.stops = outcome == "stops";
    probes.push_back(probe);
  }
  return probes;
}

// An [autoexec] of the given bytes as DOSBox counts them, mounting cardRoot's dosbox/games/keen:
// rem lines of x between the mount line and the game.
inline std::string AutoexecOfBytes(std::size_t bytes, const std::string& cardRoot) {
  const std::string head = "mount C \"" + cardRoot + "dosbox/games/keen\"\nc:\n";
  const std::string tail = "GAME.COM\nexit\n";
  std::string filler;
  for (std::size_t rest = bytes - head.size() - tail.size(); rest > 0;) {
    std::size_t line = std::min<std::size_t>(rest, 70);
    if (rest - line > 0 && rest - line < 6) line = rest - 6;
    filler += "rem " + std::string(line - 5, 'x') + "\n";
    rest -= line;
  }
  return head + filler + tail;
}

// The full save's dosbox.conf with the key's line holding that many letters a: the save's line
// of the key replaced, or one put first in the key's section.
inline std::string WithLongValue(std::string conf, const std::string& key, std::size_t bytes) {
  const std::string line = key + "=" + std::string(bytes, 'a');
  if (const auto at = conf.find("\n" + key + "="); at != std::string::npos) {
    conf.replace(at + 1, conf.find('\n', at + 1) - at - 1, line);
    return conf;
  }
  for (const auto& [name, section] : {std::pair<std::string, std::string>{"priority", "[sdl]"},
                                      {"cputype", "[cpu]"},
                                      {"oplemu", "[sblaster]"}}) {
    if (name == key) conf.insert(conf.find(section + "\n") + section.size() + 1, line + "\n");
  }
  return conf;
}

// The program a marker stands for, GAME.COM for GAME.TXT, and the folder it ran in.
inline std::pair<std::string, std::string> RanIn(const std::string& marker) {
  const auto slash = marker.rfind('/');
  const std::string file = marker.substr(slash + 1);
  return {file.substr(0, file.size() - 4) + ".COM", marker.substr(0, slash)};
}

// The program a command runs: its first word without a leading "@" and blanks, in capitals,
// ".COM" found for it.
inline std::string AsRun(std::string command) {
  command.erase(0, command.find_first_not_of("@ \t"));
  command.erase(std::min(command.find_first_of(" \t"), command.size()));
  for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!command.empty() && command.find('.') == std::string::npos) command += ".COM";
  return command;
}

// The settings opened beside the launch script of dosbox/games/keen show the program DOSBox
// ran first, or it is named as a line the window does not keep (a line before it ran something
// else: a command DOSBox has, a name the card lacks); the folder it ran in, or the script's
// with a note that the game runs in another, or a cd line's note. A program run after the game
// always has a note.
inline void ExpectOpensAsRan(const std::vector<std::string>& ran, const GameSettings& s,
                             const std::string& notes) {
  const auto [program, folder] =
      ran.empty() ? std::pair<std::string, std::string>() : RanIn(ran[0]);
  if (AsRun(s.GameExe) != AsRun(program)) {
    EXPECT_FALSE(program.empty()) << s.GameExe << "\n" << notes;
    EXPECT_NE(notes.find(program + " runs after the game"), std::string::npos) << s.GameExe << "\n"
                                                                               << notes;
  }
  // A cd into a folder the card lacks leaves DOSBox where it was, which a reading of the file
  // alone cannot know: the cd line's note names the folder it would be.
  if (!program.empty() && s.DosBoxDir + "/" + s.GameDir != folder &&
      notes.find("leaves the game at line") == std::string::npos) {
    EXPECT_NE(notes.find("folder /mnt/sd/" + folder + " is not the launch script's"),
              std::string::npos)
        << notes;
  }
  if (ran.size() > 1) {
    std::string capitals = notes;
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(capitals.find(RanIn(ran[1]).first.substr(0, 3)), std::string::npos) << notes;
    EXPECT_NE(notes.find("runs after the game"), std::string::npos) << notes;
  }
}

// A mapper.txt DOSBox loaded, whose hand_shutdown on key 97 ended DOSBox or not when the key
// was pressed alone, opened with hand_shutdown put as key_f11 and 97 as 109, the pad's A (and 98
// as 110): A shows key_f11 exactly where DOSBox ended, with a note where DOSBox holds the key
// down; else A is empty. DOSBox's mapper reads every event's lines alike.
inline void ExpectPadAAsDosBoxBinds(std::string mapper, bool ended) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"hand_shutdown", "key_f11"},
                                 {"HAND_SHUTDOWN", "KEY_F11"},
                                 {"97", "109"},
                                 {"98", "110"}}) {
    for (auto at = mapper.find(from); at != std::string::npos; at = mapper.find(from, at + 1)) {
      mapper.replace(at, from.size(), to);
    }
  }
  SCOPED_TRACE(testing::PrintToString(mapper));
  ScratchDir dir(MemoryBacked());
  for (const char* name : {"dosbox.conf", "keen.gpe"}) {
    WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
  }
  WriteFile(dir.path() / "mapper.txt", mapper);
  const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
  const std::string notes = NotesText(loaded.notes);
  // Where an earlier line binds another event to the key too, DOSBox binds both; A shows that
  // one, and a note says the later line's is not taken.
  const bool both = ended && notes.find("key 109 (A) is bound on line") != std::string::npos;
  EXPECT_EQ(loaded.settings.Binding(PadButton::A), ended && !both ? "key_f11"
                                                   : both         ? "key_b"
                                                                  : "")
      << notes;
  EXPECT_EQ(notes.find("(hold)") != std::string::npos,
            ended && mapper.find("109 hold") != std::string::npos)
      << notes;
}

}  // namespace orvandel::test
