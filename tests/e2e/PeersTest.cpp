// SPDX-License-Identifier: GPL-3.0-or-later
// The written files on the programs that read them on the handheld: the launch script under
// busybox sh and dash, dosbox.conf and mapper.txt under Debian's DOSBox, headless; and every key
// name the keyboard window can produce, on DOSBox's mapper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "binding/KeyTable.h"
#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "support/WrittenText.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::NeedPrograms;
using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

// A Row and a Shell pick one run: the row becomes a GameSettings, GameConfigSave writes its files,
// and a real shell and DOSBox run them inside a scratch tree. Small scripts placed where the
// launch script looks for the emulator and the menu record folder, arguments, order and exit
// status in files under $E2E, and the test judges the run from those, the log and the
// configuration DOSBox writes back. GameLine starts DOSBox directly to check one command line. The
// mapper tests tie a fixture to KeyTable, then let DOSBox's log say which of its names are events.
struct Row {
  const char* name;
  const char* dosBoxDir;
  const char* gameDir;
  const char* gameExe;  // the DOS command
  const char* batFile;  // the batch file it runs
  // An index into the cycles list, as in CyclesChoice; nullopt leaves the choice unset. ram works
  // the same way.
  std::optional<int> cycles;
  std::optional<int> ram;
  // One value for all six sound and memory switches.
  bool flags;
};

// gtest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Most names hold characters a shell would act on outside quotes: in DollarSemicolon a bare $HOME
// would expand and the semicolon would end the command. Between them the rows use cycles 0 to 6
// and ram 0 to 3, and leave each unset once.
const Row kRows[] = {
    {"Plain", "dosbox", "games/keen", "RUN.BAT", "RUN.BAT", 5, 2, true},
    {"Blanks", "My Dosbox", "Space Quest", "run", "RUN.BAT", 0, 0, false},
    {"Quotes", "it's", "o'neil", "RUN.BAT", "RUN.BAT", 6, 1, true},
    {"DollarSemicolon", "$HOME;x", "a;b $(id)", "RUN.BAT", "RUN.BAT", std::nullopt, 3, false},
    {"AmpersandBackquote", "a&b", "`id`&c", "RUN.BAT", "RUN.BAT", 1, std::nullopt, true},
    {"Percent", "100%", "50%x", "RUN.BAT", "RUN.BAT", 2, 1, false},
    {"Utf8", "Spiele", "M\xc3\xa4rchen \xc3\x9f", "RUN.BAT", "RUN.BAT", 3, 2, true},
    {"EmptyGameDir", "dosbox", "", "RUN.BAT", "RUN.BAT", 4, 3, false},
    {"GlobBackslash", "*", "?[a]\\b", "RUN.BAT", "RUN.BAT", 6, 3, false},
    {"Backquotes", "`id`", "x`touch y`", "RUN.BAT", "RUN.BAT", 4, 0, true},
};

enum class Shell { Busybox, Dash };
const char* ProgramOf(Shell shell) { return shell == Shell::Dash ? "dash" : "busybox"; }
void PrintTo(Shell shell, std::ostream* out) { *out << ProgramOf(shell); }

// The values of the given keys in an ini-style file.
std::map<std::string, std::string> Values(const std::string& text,
                                          const std::vector<std::string>& keys) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline splits at the line feed, so a CRLF file leaves the CR on the value, where it would
    // spoil the comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first = splits the line, so a value may hold another one. "cycles = 2000" gives the key
    // "cycles" and the value "2000" once the blanks around the = are gone.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Sections are not looked at and a repeated key keeps its last value. A wanted key that is
    // absent gets no entry, so the caller can tell it from an empty value.
    for (const auto& wanted : keys) {
      if (key == wanted) values[key] = value;
    }
  }
  return values;
}

// The fully set record, with the row's directories, command, choices and flags; every
// binding set, the keypad divide key among them.
GameSettings SettingsOf(const Row& row) {
  GameSettings s = test::FullSettings();
  // The save names the launch script after this, and the test runs it under the same name.
  s.GameName = "game.gpe";
  s.DosBoxDir = row.dosBoxDir;
  s.GameDir = row.gameDir;
  s.GameExe = row.gameExe;
  s.CyclesChoice = row.cycles;
  s.RamChoice = row.ram;
  s.SoundBlaster = s.Gus = s.PcSpeaker = s.Xms = s.Ems = s.Umb = row.flags;
  return s;
}

class Peers : public testing::TestWithParam<std::tuple<Row, Shell>> {
 protected:
  // A skip or fatal failure in SetUp keeps gtest from running the body, so the test needs no check
  // of its own.
  void SetUp() override { NeedPrograms({"dosbox", "timeout", ProgramOf(std::get<1>(GetParam()))}); }
};

TEST_P(Peers, ScriptRunsDosBoxOnTheWrittenFiles) {
  const auto& [row, shell] = GetParam();
  test::ScratchDir scratch;
  // Links are resolved first because the paths are later compared as text with what pwd and DOSBox
  // print.
  const fs::path root = fs::canonical(scratch.path());
  // The handheld's fixed places, moved into the scratch tree.
  const std::string card = (root / "sd").string() + "/";
  const std::string menuDir = (root / "gp2x").string();
  const std::string dirRoot = card + row.dosBoxDir;
  // With an empty gameDir this ends in a slash, so the expected argument for EmptyGameDir reads
  // sd/dosbox//dosbox.conf.
  const std::string dirGame = dirRoot + "/" + row.gameDir;
  fs::create_directories(dirGame);
  fs::create_directories(menuDir);
  fs::create_directories(root / "home");

  const GameSettings settings = SettingsOf(row);
  // The save writes into the current folder, so this must come before it.
  fs::current_path(dirGame);
  GameConfigSave().Save(settings);
  fs::current_path(root);
  for (const char* written : {"dosbox.conf", "game.gpe"}) {
    const fs::path file = fs::path(dirGame) / written;
    WriteFile(file, test::OnScratchCard(ReadFile(file), root));
  }
  const std::string writtenConfig = ReadFile(fs::path(dirGame) / "dosbox.conf");

  // The emulator as the script finds it, the real one behind it; the menu the script ends in.
  WriteFile(fs::path(dirRoot) / "dosbox",
            "#!/bin/sh\n"
            "{ pwd; printf '%s\\n' \"$@\"; } > \"$E2E/dosbox.args\"\n"
            "echo dosbox >> \"$E2E/sequence\"\n"
            "HOME=\"$E2E/home\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
            "timeout 15 dosbox \"$@\" > \"$E2E/dosbox.log\" 2>&1\n"
            "echo $? > \"$E2E/dosbox.status\"\n");
  // Both scripts append to the same sequence file, which therefore shows the order of the two
  // starts and the folder the menu was started in.
  WriteFile(fs::path(menuDir) / "gp2xmenu",
            "#!/bin/sh\n{ echo menu; pwd; } >> \"$E2E/sequence\"\n");
  fs::permissions(fs::path(dirRoot) / "dosbox", fs::perms::owner_all);
  fs::permissions(fs::path(menuDir) / "gp2xmenu", fs::perms::owner_all);
  // MARKER.TXT shows that C: is the game folder, applied.conf holds the settings DOSBox took on,
  // and exit ends the emulator before its timeout. A blank before the > would end up in the
  // marker.
  WriteFile(fs::path(dirGame) / row.batFile,
            "@echo off\r\necho ran> C:\\MARKER.TXT\r\nconfig -writeconf applied.conf\r\nexit\r\n");

  // busybox picks its applet from the first argument, so it needs "sh" where dash needs nothing.
  const std::vector<std::string> shellCommand = shell == Shell::Dash
                                                    ? std::vector<std::string>{"dash"}
                                                    : std::vector<std::string>{"busybox", "sh"};
  std::vector<std::string> argv{"timeout", "30"};
  argv.insert(argv.end(), shellCommand.begin(), shellCommand.end());
  argv.push_back((fs::path(dirGame) / "game.gpe").string());
  // These 30 seconds outlast the 15 given to DOSBox, so a hanging emulator is ended first and
  // shows as 124 in dosbox.status, while the script can still go on to the menu.
  const int status = RunProgram(argv, root, {{"E2E", root.string()}}, root / "shell.log");
  ASSERT_NE(status, 124) << "the launch script timed out";
  const std::string log = ReadFile(root / "dosbox.log");
  SCOPED_TRACE("DOSBox said:\n" + log);

  EXPECT_EQ(ReadFile(root / "dosbox.status"), "0\n") << "124 is DOSBox's timeout";
  EXPECT_EQ(ReadFile(fs::path(dirGame) / "MARKER.TXT"), "ran\r\n");
  EXPECT_EQ(ReadFile(root / "sequence"), "dosbox\nmenu\n" + menuDir + "\n");
  const std::string args = ReadFile(root / "dosbox.args");
  // The first recorded line is the working folder; the rest are the arguments, one to a line.
  const std::string cwd = args.substr(0, args.find('\n'));
  // Compared as folders and not as text, since dirGame may end in a slash that pwd does not print.
  EXPECT_TRUE(fs::equivalent(cwd, dirGame)) << cwd;
  EXPECT_EQ(args.substr(args.find('\n') + 1), "-conf\n" + dirGame + "/dosbox.conf\n");
  EXPECT_NE(
      log.find("CONFIG:Loading primary settings from config file " + dirGame + "/dosbox.conf\n"),
      std::string::npos);
  // DOSBox finds mapper.txt beside the configuration file it was given.
  EXPECT_NE(log.find("MAPPER: Loading mapper settings from " + dirGame + "/mapper.txt\n"),
            std::string::npos);
  // DOSBox logs this for a bind whose event name it does not know, so its absence covers each name
  // in the saved mapper.txt.
  EXPECT_EQ(log.find("Can't find matching event"), std::string::npos);

  const std::vector<std::string> keys{"memsize",   "cycles", "sbtype", "gus",
                                      "pcspeaker", "xms",    "ems",    "umb"};
  const auto written = Values(writtenConfig, keys);
  // Without this check, a key missing from both files would leave the two maps equal and pass
  // unseen.
  ASSERT_EQ(written.size(), keys.size());
  EXPECT_EQ(Values(ReadFile(fs::path(dirGame) / "applied.conf"), keys), written);
}

// Each row runs under both shells, with names such as PlainDash; gtest wants them unique and made
// of plain characters.
INSTANTIATE_TEST_SUITE_P(Rows, Peers,
                         testing::Combine(testing::ValuesIn(kRows),
                                          testing::Values(Shell::Busybox, Shell::Dash)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).name) +
                                  (std::get<1>(instance.param) == Shell::Dash ? "Dash" : "Busybox");
                         });

// The game's command reaches DOS as typed, its % signs and all: DOSBox runs [autoexec] as a
// batch file.
TEST(GameLine, ReachesDosAsTyped) {
  NeedPrograms({"dosbox", "timeout"});
  // GTEST_SKIP and FAIL inside NeedPrograms return from that function alone, so the body has to
  // stop itself.
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  const fs::path game = root / "sd" / "dosbox" / "keen";
  fs::create_directories(game);
  fs::create_directories(root / "home");
  GameSettings s = test::FullSettings();
  s.DosBoxDir = "dosbox";
  s.GameDir = "keen";
  // A batch file replaces a bare %1 with its own argument, so the save has to write the line in a
  // form that survives. ARGS.BAT then echoes its three arguments, which must come out as typed
  // here.
  s.GameExe = "ARGS.BAT 50% %1 x%%y";
  fs::current_path(game);
  GameConfigSave().Save(s);
  fs::current_path(root);
  WriteFile(game / "dosbox.conf", test::OnScratchCard(ReadFile(game / "dosbox.conf"), root));
  WriteFile(game / "ARGS.BAT", "@echo off\r\necho %1 %2 %3> C:\\ARGS.TXT\r\nexit\r\n");
  ASSERT_EQ(RunProgram({"timeout", "30", "dosbox", "-conf", "dosbox.conf"}, game,
                       {{"HOME", (root / "home").string()},
                        {"SDL_VIDEODRIVER", "dummy"},
                        {"SDL_AUDIODRIVER", "dummy"}},
                       root / "dosbox.log"),
            0)
      << ReadFile(root / "dosbox.log");
  EXPECT_EQ(ReadFile(game / "ARGS.TXT"), "50% %1 x%%y\r\n");
}

// A mapper file written apart from the key table, binding each key name the keyboard window can
// produce, so that DOSBox, not a list beside the table, says whether each name is an event.
const char kKeyboardMapper[] = "e2e/keyboard_mapper.txt";

// A multiset keeps repeats, so a name bound twice differs from a name produced once. The name is
// the text before the first blank, or the whole line if it has none.
std::multiset<std::string> EventNames(const std::string& mapper) {
  std::multiset<std::string> names;
  std::istringstream in(mapper);
  for (std::string line; std::getline(in, line);) names.insert(line.substr(0, line.find(' ')));
  return names;
}

TEST(KeyboardMapper, BindsEachKeyNameTheKeyboardWindowProducesOnce) {
  std::multiset<std::string> produced;
  for (const auto& key : KeyTable()) {
    if (key.keyName) produced.emplace(*key.keyName);
  }
  EXPECT_EQ(EventNames(Fixture(kKeyboardMapper)), produced);
}

class DosBoxMapper : public testing::Test {
 protected:
  void SetUp() override { NeedPrograms({"dosbox", "timeout"}); }
};

TEST_F(DosBoxMapper, KnowsEveryKeyNameOfTheKeyboardWindow) {
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  fs::create_directories(root / "home");
  // DOSBox must name this one, or its silence about the others proves nothing.
  const std::string unknown = "key_nosuchkey";
  const fs::path mapper = root / "mapper.txt";
  // The extra line is joined straight onto the fixture, which must therefore end in a line feed.
  WriteFile(mapper, Fixture(kKeyboardMapper) + unknown + " \"key 97\"\n");
  WriteFile(root / "dosbox.conf", "[sdl]\nmapperfile=" + mapper.string() + "\n[autoexec]\nexit\n");
  const int status =
      RunProgram({"timeout", "15", "dosbox", "-conf", (root / "dosbox.conf").string()}, root,
                 {{"HOME", (root / "home").string()},
                  {"SDL_VIDEODRIVER", "dummy"},
                  {"SDL_AUDIODRIVER", "dummy"}},
                 root / "dosbox.log");
  const std::string log = ReadFile(root / "dosbox.log");
  SCOPED_TRACE("DOSBox said:\n" + log);
  ASSERT_EQ(status, 0) << "124 is DOSBox's timeout";
  // If the mapper file was not loaded, the log would hold no refusals at all and the loop would
  // prove nothing.
  ASSERT_NE(log.find("MAPPER: Loading mapper settings from " + mapper.string() + "\n"),
            std::string::npos);

  const std::string refusal = "Can't find matching event for ";
  std::istringstream in(log);
  bool namedTheUnknown = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(refusal)) continue;
    const std::string name = line.substr(refusal.size());
    if (name == unknown) {
      namedTheUnknown = true;
    } else {
      // A non-fatal failure, so one run reports each refused name.
      ADD_FAILURE() << "DOSBox has no event " << name
                    << ": the keyboard window produces a key name its mapper ignores";
    }
  }
  // Also guards the wording: if DOSBox phrased the refusal otherwise, the loop would match no line
  // and pass.
  EXPECT_TRUE(namedTheUnknown) << "DOSBox no longer names an unknown event as \"" << refusal
                               << "NAME\"";
}

}  // namespace
}  // namespace orvandel
