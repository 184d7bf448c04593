// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-edited dosbox.conf files beside the full save's script and mapper.txt, each opened with
// the values DOSBox 0.74 runs. Every expected value was found by running DOSBox on the same
// text (`dosbox -noautoexec -conf X -c "config -writeconf OUT" -c exit`, and for the mount
// lines a batch file on the mounted drive), not derived from the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::WriteFile;

struct Edit {
  std::string from;  // the first line that starts with it is replaced; empty: the whole file
  std::string to;
};

struct Row {
  std::string name;
  std::vector<Edit> edits;
  std::string values;  // as Values() gives them
  std::vector<std::string> notes;
  bool withoutScript = false;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The fields dosbox.conf gives, as DOSBox runs them.
std::string Values(const GameSettings& s) {
  const auto pick = [](const auto& items, std::optional<int> choice) {
    return choice ? std::string(items[static_cast<std::size_t>(*choice)]) : "none";
  };
  std::string flags;
  for (bool on : {s.SoundBlaster, s.Gus, s.PcSpeaker, s.Xms, s.Ems, s.Umb}) {
    flags += on ? " on" : " off";
  }
  return "cycles " + pick(CyclesItems(), s.CyclesChoice) + ", RAM " +
         pick(RamItems(), s.RamChoice) + ", flags" + flags + ", exe [" + s.GameExe + "], dirs [" +
         s.DosBoxDir + "] [" + s.GameDir + "]";
}

const std::string kFull =
    "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]";

std::string Edited(std::string text, const std::vector<Edit>& edits) {
  for (const auto& edit : edits) {
    if (edit.from.empty()) {
      text = edit.to;
      continue;
    }
    const auto at = ("\n" + text).find("\n" + edit.from);
    if (at == std::string::npos) return "no line " + edit.from;
    text.replace(at, text.find('\n', at) - at, edit.to);
  }
  return text;
}

class AsDosBoxReads : public testing::TestWithParam<Row> {};

TEST_P(AsDosBoxReads, OpensWithTheValuesDosBoxRuns) {
  const Row& row = GetParam();
  test::ScratchDir dir(test::MemoryBacked());
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    if (row.withoutScript && std::string(name) == "keen.gpe") continue;
    WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
  }
  WriteFile(dir.path() / "dosbox.conf",
            Edited(Fixture("output/golden/full/dosbox.conf"), row.edits));
  const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
  EXPECT_EQ(Values(loaded.settings), row.values);
  std::string notes;
  for (const auto& note : row.notes) notes += note + "\n";
  EXPECT_EQ(NotesText(loaded.notes), notes);
}

const std::string kDefaults =
    "cycles none, RAM none, flags on off on on on on, exe [], dirs [dosbox] [games/keen]";
const std::string kNoMemsize =
    "dosbox.conf: no memsize= line in [dosbox]; DOSBox's default, 16, is not one of Amount of "
    "RAM's values; nothing picked";
const std::string kNoCycles =
    "dosbox.conf: no cycles= line in [cpu]; DOSBox's default, auto, is not one of CPU Cycles' "
    "values; nothing picked";
const std::string kNoSbType =
    "dosbox.conf: no sbtype= line in [sblaster]; DOSBox's default, sb16, is shown as SoundBlaster "
    "on";
const std::string kNoGus = "dosbox.conf: no gus= line in [gus]; DOSBox's default, false, is shown";
const std::string kNoPcSpeaker =
    "dosbox.conf: no pcspeaker= line in [speaker]; DOSBox's default, true, is shown";
std::string NoDos(const char* key) {
  return std::string("dosbox.conf: no ") + key +
         "= line in [dos]; DOSBox's default, true, is shown";
}

std::string WithEnding(std::string text, const std::string& ending) {
  std::string out;
  for (char c : text) out += c == '\n' ? ending : std::string(1, c);
  return out;
}

std::vector<Row> Rows() {
  std::vector<Row> rows = {
      // A key without a line runs at DOSBox's default.
      {"OnlyXmsFalse",
       {{"", "[dos]\nxms=false\n"}},
       "cycles none, RAM none, flags on off on off on on, exe [], dirs [dosbox] [games/keen]",
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("ems"), NoDos("umb")}},
      {"Empty",
       {{"", ""}},
       kDefaults,
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("xms"), NoDos("ems"),
        NoDos("umb")}},
      // [dos] ends [autoexec]: nothing follows "c:".
      {"AutoexecBeforeTheOtherSections",
       {{"", "[autoexec]\nmount C \"/mnt/sd/dosbox/games/keen\"\nc:\n[dos]\nxms=false\n"}},
       "cycles none, RAM none, flags on off on off on on, exe [], dirs [dosbox] [games/keen]",
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("ems"), NoDos("umb")}},
      // A vertical tab is no blank to DOSBox: the key is unknown, the type none of its own.
      {"VerticalTab",
       {{"xms=true", "xms=true\n\vxms=false"}, {"sbtype=", "sbtype=\vnone"}},
       kFull,
       {"dosbox.conf, line 18: sbtype=?none is not a type DOSBox knows; DOSBox's default, sb16, is "
        "shown as SoundBlaster on"}},
      {"FormFeed",
       {{"xms=true", "\fxms=false\f"}, {"sbtype=", "sbtype=\fnone\f"}},
       "cycles 2000, RAM 4, flags off on on off on on, exe [KEEN4E.EXE], dirs [dosbox] "
       "[games/keen]",
       {}},
      {"CrCrLf",
       {{"", WithEnding(Fixture("output/golden/full/dosbox.conf"), "\r\r\n")}},
       kFull,
       {}},
      // [autoexec] skips blank, "#" and "%" lines; a header of no section of DOSBox's, or one
      // without its "]", is skipped too.
      {"CommandAfterACommentAndBlankLines",
       {{"KEEN4E.EXE", "\n# start the game\n%x\nKEEN4E"}},
       "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E], dirs [dosbox] [games/keen]",
       {}},
      {"CommandAfterHeadersOfNoSection",
       {{"KEEN4E.EXE", "[foo]\n[dos\nKEEN4E"}},
       "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E], dirs [dosbox] [games/keen]",
       {}},
      {"PercentInTheCommand",
       {{"KEEN4E.EXE", "KEEN4E.EXE /x%1 50%% 1%"}},
       "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE /x 50% 1], dirs [dosbox] "
       "[games/keen]",
       {"dosbox.conf, line 50: KEEN4E.EXE /x%1 50%% 1% runs in DOS as KEEN4E.EXE /x 50% 1, its % "
        "signs read as a batch file's; Game Executable shows that"}},
      {"DosVariableInTheCommand",
       {{"KEEN4E.EXE", "KEEN4E.EXE %COMSPEC%"}},
       "cycles 2000, RAM 4, flags on on on on on on, exe [], dirs [dosbox] [games/keen]",
       {"dosbox.conf, line 50: KEEN4E.EXE %COMSPEC% holds %0 or a %NAME% that only DOS can "
        "expand; Game Executable not taken"}},
      // DOSBox reads a number's leading digits, and runs "fixed N" as N cycles.
      {"Memsize08",
       {{"memsize=", "memsize=08"}},
       "cycles 2000, RAM 8, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]",
       {"dosbox.conf, line 8: memsize=08 is taken as 8, as DOSBox takes it"}},
      {"MemsizeWithAComment",
       {{"memsize=", "memsize=8 # ram"}},
       "cycles 2000, RAM 8, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]",
       {"dosbox.conf, line 8: memsize=8 # ram is taken as 8, as DOSBox takes it"}},
      {"MemsizeNoNumber",
       {{"memsize=", "memsize=abc"}},
       "cycles 2000, RAM none, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] "
       "[games/keen]",
       {"dosbox.conf, line 8: memsize=abc is taken by DOSBox as 0, which is not one of Amount of "
        "RAM's values; nothing picked"}},
      {"CyclesFixed1200",
       {{"cycles=", "cycles=fixed 1200"}},
       "cycles 1200, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]",
       {"dosbox.conf, line 11: cycles=fixed 1200 is taken as 1200, as DOSBox takes it"}},
      {"CyclesFixedInCapitals",
       {{"cycles=", "cycles=FIXED 1200"}},
       "cycles none, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]",
       {"dosbox.conf, line 11: cycles=FIXED 1200 is taken by DOSBox as auto, which is not one of "
        "CPU Cycles' values; nothing picked"}},
      {"SbTypesDosBoxDoesNotKnow",
       {{"sbtype=", "sbtype=none # off"}},
       kFull,
       {"dosbox.conf, line 18: sbtype=none # off is not a type DOSBox knows; DOSBox's default, "
        "sb16, is shown as SoundBlaster on"}},
      {"SbTypeInCapitals",
       {{"sbtype=", "sbtype=NONE"}},
       "cycles 2000, RAM 4, flags off on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]",
       {}},
  };
  // A header of no section of DOSBox's leaves the one before it going on.
  for (const char* header : {"[extra]", "[]", "[dos2]", "[ dos ]", "[dos ]"}) {
    rows.push_back({std::string("UnknownHeader") + std::to_string(rows.size()),
                    {{"xms=true", std::string("xms=true\n") + header + "\nxms=false"}},
                    "cycles 2000, RAM 4, flags on on on off on on, exe [KEEN4E.EXE], dirs "
                    "[dosbox] [games/keen]",
                    {}});
  }
  // The first word as DOSBox reads a flag: false when it starts with 0, f or d, or is "off".
  for (const char* word : {"1", "on", "yes", "enabled", "nope", "", "of", "x false"}) {
    rows.push_back({std::string("GusTrue") + std::to_string(rows.size()),
                    {{"gus=", std::string("gus=") + word}},
                    kFull,
                    {"dosbox.conf, line 27: gus=" + std::string(word) +
                     " is taken as true, as DOSBox takes it"}});
  }
  for (const char* word : {"0", "off", "OFF x", "disabled", "dfoo", "0x", "F"}) {
    rows.push_back({std::string("XmsFalse") + std::to_string(rows.size()),
                    {{"xms=", std::string("xms=") + word}},
                    "cycles 2000, RAM 4, flags on on on off on on, exe [KEEN4E.EXE], dirs "
                    "[dosbox] [games/keen]",
                    {"dosbox.conf, line 44: xms=" + std::string(word) +
                     " is taken as false, as DOSBox takes it"}});
  }
  // Without a script the mount line gives both directories, in each form DOSBox mounts.
  const std::string noScript = "no launch script in the folder; Game Name left empty";
  const std::string mounted =
      "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [keen]";
  for (const char* line :
       {"mount c: \"/mnt/sd/dosbox/keen\"", "@mount C \"/mnt/sd/dosbox/keen\"",
        "mount -t dir C \"/mnt/sd/dosbox/keen\"", "mount C \"/mnt/sd/dosbox/keen",
        "@ MOUNT c /mnt/sd/dosbox/keen -freesize 10"}) {
    rows.push_back({std::string("Mounted") + std::to_string(rows.size()),
                    {{"mount C", line}},
                    mounted,
                    {noScript},
                    true});
  }
  const std::string unmounted =
      "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [] []";
  rows.push_back({"MountTabIsNoBlank",
                  {{"mount C", "mount\tC \"/mnt/sd/dosbox/keen\""}},
                  unmounted,
                  {noScript,
                   "dosbox.conf: no mount line in [autoexec]; DosBox Directory and Game Directory "
                   "left empty"},
                  true});
  rows.push_back({"MountQuoteInThePath",
                  {{"mount C", "mount C \"/mnt/sd/dos\"\"box/keen\""}},
                  unmounted,
                  {"dosbox.conf, line 48: the mount line's path holds a double quote DOSBox does "
                   "not read; not taken",
                   noScript},
                  true});
  rows.push_back({"MountPercent",
                  {{"mount C", "mount C \"/mnt/sd/100%%/ke%1en%\""}},
                  "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [100%] "
                  "[keen]",
                  {"dosbox.conf, line 48: the mount line's path /mnt/sd/100%%/ke%1en% is read by "
                   "DOS as /mnt/sd/100%/keen, its % signs read as a batch file's",
                   noScript},
                  true});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, AsDosBoxReads, testing::ValuesIn(Rows()),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace orvandel
