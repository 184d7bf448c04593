// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "output/FileLines.h"
#include "output/Fixtures.h"
#include "output/GameFileWriters.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

using test::Fixture;
using test::ReadFile;

// Checks the text of dosbox.conf, keen.gpe and mapper.txt in two ways. The golden suite hands one
// TextOutputFile to the three writers in turn and compares what they leave in the folder with
// fixtures, byte for byte. The other tests write no files: they start from a default GameSettings,
// change a few fields and look at the returned lines by position. A line added to or taken from
// one of these files therefore shifts the numbers used here as well as the fixtures.
struct Golden {
  const char* set;
  GameSettings settings;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside Golden;
// without it a failure would print the struct as raw bytes.
void PrintTo(const Golden& x, std::ostream* os) { *os << x.set; }

class GoldenFiles : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFiles, EachWriterWritesItsFileByteForByte) {
  const auto& [set, settings] = GetParam();
  // The set's name picks the fixture folder as well as the test's name, so "fresh" reads
  // output/golden/fresh/.
  const std::string dir = std::string("output/golden/") + set + "/";
  test::ScratchDir scratch;
  TextOutputFile file;
  WriteEmulatorConfig(file, settings);
  EXPECT_EQ(ReadFile("dosbox.conf"), Fixture(dir + "dosbox.conf"));
  WriteLaunchScript(file, settings);
  EXPECT_EQ(ReadFile("keen.gpe"), Fixture(dir + "keen.gpe"));
  WriteMapperFile(file, settings);
  EXPECT_EQ(ReadFile("mapper.txt"), Fixture(dir + "mapper.txt"));
}

INSTANTIATE_TEST_SUITE_P(FreshAndFull, GoldenFiles,
                         ::testing::Values(Golden{"fresh", test::FreshSettings()},
                                           Golden{"full", test::FullSettings()}),
                         [](const auto& instance) { return std::string(instance.param.set); });

struct LineCase {
  const char* what;
  // Run on a default GameSettings just before the lines are built, so a case states no more than
  // what differs from the defaults.
  std::function<void(GameSettings&)> change;
  int line;  // 1-based line of dosbox.conf
  std::string expected;
};

void PrintTo(const LineCase& x, std::ostream* os) { *os << x.what << " line " << x.line; }

class ConfigLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfigLines, FollowTheSettings) {
  const auto& c = GetParam();
  GameSettings s;
  c.change(s);
  auto lines = EmulatorConfigLines(s);
  // An assertion rather than an expectation: with fewer lines the index below could run past the
  // end. The largest line number in the table is 50, which is lines[49].
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[c.line - 1], c.expected);
}

std::vector<LineCase> ConfigLineCases() {
  std::vector<LineCase> cases;
  // A pointer to member lets one loop make the on and off cases for all six flags.
  struct FlagLine {
    bool GameSettings::*flag;
    int line;
    const char* on;
    const char* off;
  };
  const FlagLine flags[] = {
      {&GameSettings::SoundBlaster, 18, "sbtype=sb16", "sbtype=none"},
      {&GameSettings::Gus, 27, "gus=true", "gus=false"},
      {&GameSettings::PcSpeaker, 36, "pcspeaker=true", "pcspeaker=false"},
      {&GameSettings::Xms, 44, "xms=true", "xms=false"},
      {&GameSettings::Ems, 45, "ems=true", "ems=false"},
      {&GameSettings::Umb, 46, "umb=true", "umb=false"},
  };
  for (const auto& f : flags) {
    // The pointer is copied into the lambda because it runs in the test body, long after the loop
    // variable is gone.
    cases.push_back({"FlagOn", [m = f.flag](GameSettings& s) { s.*m = true; }, f.line, f.on});
    // Nothing is changed here, so this case also pins that a default GameSettings has the flag
    // off.
    cases.push_back({"FlagOff", [](GameSettings&) {}, f.line, f.off});
  }
  struct MountLine {
    const char* what;
    const char* dosBoxDir;
    const char* gameDir;
    const char* line;
  };
  // The path is "/mnt/sd/", the first directory, "/" and the second, joined without tidying:
  // "/dosbox/" and "/keen" give /mnt/sd//dosbox///keen.
  const MountLine mounts[] = {
      {"MountLine", "dosbox", "games/keen", "mount C \"/mnt/sd/dosbox/games/keen\""},
      {"MountLineSlashesStayDoubled", "/dosbox/", "/keen", "mount C \"/mnt/sd//dosbox///keen\""},
      {"MountLineDoublesEachPercent", "a%b", "%%1", "mount C \"/mnt/sd/a%%b/%%%%1\""},
      {"MountLineBlanksAndNonAscii", "My Games", "K\xc3\xa9n",
       "mount C \"/mnt/sd/My Games/K\xc3\xa9n\""},
  };
  for (const auto& m : mounts) {
    cases.push_back({m.what,
                     [m](GameSettings& s) {
                       s.DosBoxDir = m.dosBoxDir;
                       s.GameDir = m.gameDir;
                     },
                     48, m.line});
  }
  // DOSBox runs [autoexec] as a batch file: each % doubled, DOS runs the command as typed.
  cases.push_back({"GameExeAsTyped", [](GameSettings& s) { s.GameExe = " KEEN4E.EXE /nojoy %1 "; },
                   50, " KEEN4E.EXE /nojoy %%1 "});
  // Percent signs that are already a pair are doubled again: "50%% %" becomes "50%%%% %%", while #
  // and [ stay as they are.
  cases.push_back({"GameExeWithBatchCharacters",
                   [](GameSettings& s) { s.GameExe = "x #1 [a] 50%% %"; }, 50,
                   "x #1 [a] 50%%%% %%"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigLines, ::testing::ValuesIn(ConfigLineCases()));

struct ScriptCase {
  const char* dosboxDir;
  const char* gameDir;
  std::vector<std::string> lines25;  // lines 2 to 5
};

void PrintTo(const ScriptCase& x, std::ostream* os) {
  *os << "[" << x.dosboxDir << "] [" << x.gameDir << "]";
}

class ScriptLines : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptLines, QuoteOnlyWhereTheShellNeedsIt) {
  const auto& c = GetParam();
  GameSettings s;
  s.DosBoxDir = c.dosboxDir;
  s.GameDir = c.gameDir;
  auto lines = LaunchScriptLines(s);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "#! /bin/sh");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5), c.lines25);
  EXPECT_EQ(lines[5], "cd /usr/gp2x");
  EXPECT_EQ(lines[6], "exec /usr/gp2x/gp2xmenu");
}

// One directory that needs quotes switches the whole script to the quoted form: "dosbox" is quoted
// too when it stands beside "it's".
const std::vector<std::string> kQuotedTail = {
    "cd \"${DIRGAME}\"", "\"${DIRROOT}/dosbox\" -conf \"${DIRGAME}/dosbox.conf\""};

// Both arguments arrive already quoted for the shell. An apostrophe closes the quotes, is escaped
// and opens them again, so it's is passed as 'it'\''s'.
std::vector<std::string> Quoted(const std::string& root, const std::string& game) {
  std::vector<std::string> v{"DIRROOT=" + root, "DIRGAME=\"${DIRROOT}\"/" + game};
  v.insert(v.end(), kQuotedTail.begin(), kQuotedTail.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLines,
    ::testing::Values(
        ScriptCase{"",
                   "",
                   {"DIRROOT=/mnt/sd/", "DIRGAME=${DIRROOT}/", "cd ${DIRGAME}",
                    "${DIRROOT}/dosbox -conf ${DIRGAME}/dosbox.conf"}},
        ScriptCase{"dos_box-0.74/x",
                   "g.a,m+e@1%:=",
                   {"DIRROOT=/mnt/sd/dos_box-0.74/x", "DIRGAME=${DIRROOT}/g.a,m+e@1%:=",
                    "cd ${DIRGAME}", "${DIRROOT}/dosbox -conf ${DIRGAME}/dosbox.conf"}},
        ScriptCase{"My Games", "Space Quest", Quoted("'/mnt/sd/My Games'", "'Space Quest'")},
        ScriptCase{"dosbox", "it's", Quoted("'/mnt/sd/dosbox'", "'it'\\''s'")},
        ScriptCase{"$HOME;rm -rf x&`id`", "", Quoted("'/mnt/sd/$HOME;rm -rf x&`id`'", "''")},
        ScriptCase{"dosbox", "*?[a]\\", Quoted("'/mnt/sd/dosbox'", "'*?[a]\\'")},
        ScriptCase{"d\xc3\xa9j\xc3\xa0", "keen",
                   Quoted("'/mnt/sd/d\xc3\xa9j\xc3\xa0'", "'keen'")}));

TEST(MapperLines, FollowTheFixedOrderAndKeepDuplicates) {
  GameSettings s;
  // Two buttons share a key on purpose: both lines must be kept. The order is not that of the
  // button names, as B is at index 4 and A at index 6, and the unbound line between them has an
  // empty event name.
  s.Binding(PadButton::A) = "key_enter";
  s.Binding(PadButton::B) = "key_enter";
  auto lines = MapperLines(s);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[6], "key_enter \"key 109\"");
  EXPECT_EQ(lines[4], "key_enter \"key 110\"");
  EXPECT_EQ(lines[5], " \"key 112\"");
}

}  // namespace
}  // namespace orvandel
