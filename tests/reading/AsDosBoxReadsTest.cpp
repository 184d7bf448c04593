// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-edited dosbox.conf files beside the full save's script and mapper.txt, each opened with
// the values DOSBox 0.74 runs. Every expected value was found by running DOSBox on the same
// text (`dosbox -noautoexec -conf X -c "config -writeconf OUT" -c exit`, and for the mount
// lines a batch file on the mounted drive), not derived from the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "output/GameFileWriters.h"
#include "platform/AsciiCase.h"
#include "reading/DosBoxProbes.h"
#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::WriteFile;

// Opens game folders with LoadGameConfig and compares the settings and notes with what DOSBox did
// with the same text. The Row table edits the golden dosbox.conf line by line and expects one
// summary string and the exact notes. The probe tests after it go through recorded DOSBox runs and
// check the fields or notes that each kind of run concerns. Both start from the golden full save
// in a fresh ScratchDir, and line numbers in the expected notes count from that file, moved on by
// any lines an edit adds.
struct Edit {
  std::string from;  // the first line that starts with it is replaced; empty: the whole file
  std::string to;
};

// The notes are compared in order and in full, so a row with no notes claims that the file opens
// silently. Setting withoutScript leaves keen.gpe out, and the directories then have to come from
// the mount line.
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
  // A choice is an index into its list of items; one that is not set is written as "none", which
  // is how a row says that nothing was picked.
  const auto pick = [](const auto& items, std::optional<int> choice) {
    return choice ? std::string(items[static_cast<std::size_t>(*choice)]) : "none";
  };
  std::string flags;
  // The order is fixed and the rows rely on it: SoundBlaster, Gus, PcSpeaker, Xms, Ems, Umb. "on
  // on on off on on" therefore means that Xms alone is off.
  for (bool on : {s.SoundBlaster, s.Gus, s.PcSpeaker, s.Xms, s.Ems, s.Umb}) {
    flags += on ? " on" : " off";
  }
  return "cycles " + pick(CyclesItems(), s.CyclesChoice) + ", RAM " +
         pick(RamItems(), s.RamChoice) + ", flags" + flags + ", exe [" + s.GameExe + "], dirs [" +
         s.DosBoxDir + "] [" + s.GameDir + "]";
}

// What the unedited full save gives. A row that expects it says that its edit leaves all these
// values as they were, so its notes carry the difference, if there is one.
const std::string kFull =
    "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [games/keen]";

// Edits are applied in turn, each to the result of the one before, so a later edit can match a
// line that an earlier one put in.
std::string Edited(std::string text, const std::vector<Edit>& edits) {
  for (const auto& edit : edits) {
    if (edit.from.empty()) {
      text = edit.to;
      continue;
    }
    // The newline put in front lets the first line match like the others. It also shifts positions
    // by one, so the index of the newline found here is the index in text where the line itself
    // starts: 0 for the first line.
    const auto at = ("\n" + text).find("\n" + edit.from);
    // This message becomes the whole conf, so a row whose line has gone from the golden file does
    // not quietly run on unedited text.
    if (at == std::string::npos) return "no line " + edit.from;
    // The line's own newline is kept, and the new text may hold several lines. On a last line
    // without a newline find gives npos, and replace then stops at the end of the text.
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
  // Replaces the plain copy written by the loop; the script and mapper.txt stay as the full save
  // has them.
  WriteFile(dir.path() / "dosbox.conf",
            Edited(Fixture("output/golden/full/dosbox.conf"), row.edits));
  const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
  EXPECT_EQ(Values(loaded.settings), row.values);
  std::string notes;
  // Each note ends in a newline, so an empty list is compared as an empty string.
  for (const auto& note : row.notes) notes += note + "\n";
  EXPECT_EQ(NotesText(loaded.notes), notes);
}

// What a conf with no usable lines gives: Gus is the one flag that is off by default. The
// directories are still filled in because the launch script beside the conf supplies them.
const std::string kDefaults =
    "cycles none, RAM none, flags on off on on on on, exe [], dirs [dosbox] [games/keen]";
// Rows list the notes on missing keys in the order the lines have in a full file, memsize first
// and umb last, with the mapper note after them although its line comes earlier.
const std::string kNoMemsize =
    "dosbox.conf: no memsize= line in [dosbox]; DOSBox's default, 16, is not one of Amount of "
    "RAM's values; nothing picked";
const std::string kNoCycles =
    "dosbox.conf: no cycles= line in [cpu]; DOSBox's default, auto, is not one of CPU Cycles' "
    "values; nothing picked";
// Unlike memsize and cycles, this default can be shown: the window has a flag here, and sb16
// counts as on.
const std::string kNoSbType =
    "dosbox.conf: no sbtype= line in [sblaster]; DOSBox's default, sb16, is shown as SoundBlaster "
    "on";
const std::string kNoGus = "dosbox.conf: no gus= line in [gus]; DOSBox's default, false, is shown";
const std::string kNoPcSpeaker =
    "dosbox.conf: no pcspeaker= line in [speaker]; DOSBox's default, true, is shown";
// A mapper.txt in the folder is not enough. Without a mapperfile= line its bindings are left
// unread in favour of the default keys, and this note tells the user so.
const std::string kNoMapperFile =
    "mapper.txt: not used: dosbox.conf has no mapperfile= line in [sdl], and DOSBox loads a "
    "mapper file of its own; the pad keys show DOSBox's default keys";
// One text serves xms, ems and umb, as all three default to true.
std::string NoDos(const char* key) {
  return std::string("dosbox.conf: no ") + key +
         "= line in [dos]; DOSBox's default, true, is shown";
}

// Expects text with bare \n endings; a \r already there would be kept in front of the new ending.
std::string WithEnding(std::string text, const std::string& ending) {
  std::string out;
  for (char c : text) out += c == '\n' ? ending : std::string(1, c);
  return out;
}

// GoogleTest calls this while it registers the tests, so the fixture read inside it happens before
// any test body runs.
std::vector<Row> Rows() {
  std::vector<Row> rows = {
      // A key without a line runs at DOSBox's default.
      {"OnlyXmsFalse",
       {{"", "[dos]\nxms=false\n"}},
       "cycles none, RAM none, flags on off on off on on, exe [], dirs [dosbox] [games/keen]",
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("ems"), NoDos("umb"),
        kNoMapperFile}},
      {"Empty",
       {{"", ""}},
       kDefaults,
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("xms"), NoDos("ems"),
        NoDos("umb"), kNoMapperFile}},
      // [dos] ends [autoexec]: nothing follows "c:".
      {"AutoexecBeforeTheOtherSections",
       {{"", "[autoexec]\nmount C \"/mnt/sd/dosbox/games/keen\"\nc:\n[dos]\nxms=false\n"}},
       "cycles none, RAM none, flags on off on off on on, exe [], dirs [dosbox] [games/keen]",
       {kNoMemsize, kNoCycles, kNoSbType, kNoGus, kNoPcSpeaker, NoDos("ems"), NoDos("umb"),
        kNoMapperFile}},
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
  // [autoexec] as DOSBox's shell runs it (the rows of autoexec-probes.txt, on KEEN4E.EXE).
  const std::string keenRuns = "dosbox.conf, line 49: KEEN4E.EXE ";
  // The mounted folder and the cd add up to /mnt/sd/dosbox/games/keen, which is what the script
  // says, so there is no second note about differing directories. The added line moves the game
  // from 50 to 51.
  rows.push_back({"CdIntoTheGameFolder",
                  {{"mount C", "mount C \"/mnt/sd/dosbox/games\""}, {"c:", "c:\ncd keen"}},
                  kFull,
                  {"dosbox.conf, line 50: cd keen leaves the game at line 51 to run in C:\\keen, "
                   "whose folder the directories show; Save mounts that folder as C: and writes "
                   "no cd line"}});
  // Here the sum is games/keen/sub, which the script does not name. The script wins, so the values
  // stay those of the full save and the second note reports the folder passed over.
  rows.push_back({"CdIntoASubfolder",
                  {{"c:", "c:\nCHDIR sub"}},
                  kFull,
                  {"dosbox.conf, line 50: CHDIR sub leaves the game at line 51 to run in "
                   "C:\\sub, whose folder the directories show; Save mounts that folder as C: and "
                   "writes no cd line",
                   "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen/sub is "
                   "not the launch script's; the script's directories taken"}});
  // The game still runs from such a mount, so the values are unchanged and the note tells what
  // saving would lose.
  rows.push_back({"MountedAsCdRom",
                  {{"mount C", "mount C \"/mnt/sd/dosbox/games/keen\" -t cdrom"}},
                  kFull,
                  {"dosbox.conf, line 48: C: is mounted as a CD-ROM drive (-t cdrom); Save mounts "
                   "the folder as a plain drive"}});
  // One bad word has two effects: the mount fails, and c: then has no drive to switch to, so no
  // game is taken. The directories survive because they come from the script.
  rows.push_back({"MountTypeInCapitals",
                  {{"mount C", "mount C \"/mnt/sd/dosbox/games/keen\" -T DIR"}},
                  "cycles 2000, RAM 4, flags on on on on on on, exe [], dirs [dosbox] [games/keen]",
                  {"dosbox.conf, line 48: -t DIR is no type DOSBox's mount knows (it reads dir, "
                   "floppy and cdrom, in small letters only); C: is not mounted",
                   "dosbox.conf, line 49: c: switches to no drive: C: is not mounted here, and no "
                   "game runs from it"}});
  rows.push_back({"ExitBeforeTheGame",
                  {{"c:", "exit\nc:"}},
                  "cycles 2000, RAM 4, flags on on on on on on, exe [], dirs [dosbox] [games/keen]",
                  {"dosbox.conf, line 49: exit ends DOSBox before any game runs; Game Executable "
                   "not taken"}});
  rows.push_back({"SecondProgramAfterTheGame",
                  {{"KEEN4E.EXE", "KEEN4E.EXE\nKEEN5E.EXE /x\nrem done"}},
                  kFull,
                  {"dosbox.conf, line 51: KEEN5E.EXE /x runs after the game; the window keeps only "
                   "the game's line, and Save writes none after it"}});
  // The CR sits inside the name: KEEN, CR, 4E.EXE is run as KEEN4E.EXE, so the value matches the
  // full save and a note explains the difference from the file.
  rows.push_back({"LoneCarriageReturn",
                  {{"KEEN4E.EXE", "KEEN\r4E.EXE"}},
                  kFull,
                  {"dosbox.conf, line 50: the line holds a CR, which DOS drops; Game Executable "
                   "shows the line without it"}});
  // None of these lines may be taken for the game. The c: among them has to stay, since the edit
  // replaces the golden drive switch and without one no game would run from C:.
  rows.push_back({"LinesThatRunNothing",
                  {{"c:", "@echo off\nrem x\n:: y\n:start\nc:\necho.\ncls\nSET X=1\n@REM"}},
                  kFull,
                  {}});
  // The unmount frees the letter, so the later mount counts and the first folder leaves no trace.
  rows.push_back({"UnmountedAndMountedAgain",
                  {{"mount C",
                    "mount C \"/mnt/sd/other\"\nmount -U c\n"
                    "mount C \"/mnt/sd/dosbox/games/keen\""}},
                  kFull,
                  {}});
  // The second mount of C: fails: C: keeps the first.
  rows.push_back({"SecondMountOfC",
                  {{"mount C", "mount C \"/mnt/sd/dosbox/games/keen\"\nmount c /mnt/sd/other"}},
                  kFull,
                  {}});
  // Ways of writing the switch that DOSBox accepts: a single slash or backslash after the colon, a
  // leading @, or more text after a blank. The last one goes to another drive and comes back.
  for (const char* drive : {"c:\\", "C:\\", "@c:", "c: rem x", "c:\nc:", "@ C:/", "z:\nc:"}) {
    // Test names must be unique and made of letters, digits and underscores, which the drive text
    // is not, so the row's index is used. A row added further up renames these tests.
    rows.push_back(
        {std::string("DriveSwitch") + std::to_string(rows.size()), {{"c:", drive}}, kFull, {}});
  }
  // No drive switch: the next line runs on Z:, and C: never.
  for (const char* drive : {"c:.", "c:\\\\", "c:KEEN4E.EXE", "c:\\keen"}) {
    // The game is left empty with no note at all, unlike the rows where C: is not mounted.
    rows.push_back({std::string("NoDriveSwitch") + std::to_string(rows.size()),
                    {{"c:", drive}},
                    "cycles 2000, RAM 4, flags on on on on on on, exe [], dirs [dosbox] "
                    "[games/keen]",
                    {}});
  }
  // DOSBox aborts at start on a mount path over 238 bytes (as tests/e2e/TryPlanPeerTest saw).
  rows.push_back(
      {"MountPathOf238Bytes",
       {{"mount C", "mount C \"/mnt/sd/dosbox/" + std::string(223, 'k') + "\""}},
       kFull,
       {"dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/" + std::string(45, 'k') +
        "... is not the launch script's; the script's directories taken"}});
  // The prefix /mnt/sd/dosbox/ is 15 bytes, so 224 letters make 239, one over the limit, while the
  // 223 of the row above make 238 and start. The notes show the first 60 bytes of the path: the
  // prefix and 45 letters.
  rows.push_back(
      {"MountPathOf239Bytes",
       {{"mount C", "mount C \"/mnt/sd/dosbox/" + std::string(224, 'k') + "\""}},
       kFull,
       {"dosbox.conf, line 48: DOSBox 0.74 will not start this file: the mount line's "
        "path is 239 bytes, and DOSBox aborts at start on one over 238",
        "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/" + std::string(45, 'k') +
            "... is not the launch script's; the script's directories taken"}});
  // DOSBox opens the whole value as the mapper file's name.
  rows.push_back({"MapperFileWithAComment",
                  {{"mapperfile=", "mapperfile=mapper.txt # keys"}},
                  kFull,
                  {"mapper.txt: not used: dosbox.conf's line 5, mapperfile=mapper.txt # keys, "
                   "names another file; the pad keys show DOSBox's default keys"}});
  // A header of no section of DOSBox's leaves the one before it going on.
  for (const char* header : {"[extra]", "[]", "[dos2]", "[ dos ]", "[dos ]"}) {
    // The second xms line still belongs to [dos] and, coming later, overrides the first. Had the
    // header ended the section, Xms would have stayed on.
    rows.push_back({std::string("UnknownHeader") + std::to_string(rows.size()),
                    {{"xms=true", std::string("xms=true\n") + header + "\nxms=false"}},
                    "cycles 2000, RAM 4, flags on on on off on on, exe [KEEN4E.EXE], dirs "
                    "[dosbox] [games/keen]",
                    {}});
  }
  // The first word as DOSBox reads a flag: false when it starts with 0, f or d, or is "off".
  for (const char* word : {"1", "on", "yes", "enabled", "nope", "", "of", "x false"}) {
    // Gus is on in the full save already, so the value cannot show that the word was read; the
    // note does. "of" is true because it is not "off" and starts with o, and in "x false" the
    // first word alone counts.
    rows.push_back({std::string("GusTrue") + std::to_string(rows.size()),
                    {{"gus=", std::string("gus=") + word}},
                    kFull,
                    {"dosbox.conf, line 27: gus=" + std::string(word) +
                     " is taken as true, as DOSBox takes it"}});
  }
  for (const char* word : {"0", "off", "OFF x", "disabled", "dfoo", "0x", "F"}) {
    // These are the words that need a note. A plain xms=false is what a save writes and would
    // bring none.
    rows.push_back({std::string("XmsFalse") + std::to_string(rows.size()),
                    {{"xms=", std::string("xms=") + word}},
                    "cycles 2000, RAM 4, flags on on on off on on, exe [KEEN4E.EXE], dirs "
                    "[dosbox] [games/keen]",
                    {"dosbox.conf, line 44: xms=" + std::string(word) +
                     " is taken as false, as DOSBox takes it"}});
  }
  // Without a script the mount line gives both directories, in each form DOSBox mounts.
  const std::string noScript = "no launch script in the folder; Game Name left empty";
  // With no script, /mnt/sd/dosbox/keen is split after /mnt/sd/ into dosbox and keen. The
  // single-part game folder also differs from the script's games/keen, so these rows cannot pass
  // by reading the golden values.
  const std::string mounted =
      "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [dosbox] [keen]";
  // The forms vary the colon after the drive, a leading @, an option before or after the path, a
  // missing closing quote and a path without quotes.
  for (const char* line :
       {"mount c: \"/mnt/sd/dosbox/keen\"", "@mount C \"/mnt/sd/dosbox/keen\"",
        "mount -t dir C \"/mnt/sd/dosbox/keen\"", "mount C \"/mnt/sd/dosbox/keen",
        "@ MOUNT c /mnt/sd/dosbox/keen -freesize 10"}) {
    // The final true is withoutScript, so keen.gpe is not written and the note about the missing
    // script is expected.
    rows.push_back({std::string("Mounted") + std::to_string(rows.size()),
                    {{"mount C", line}},
                    mounted,
                    {noScript},
                    true});
  }
  // Neither source gives a directory here, yet the game is kept: DOSBox still mounts the drive and
  // only the path is refused.
  const std::string unmounted =
      "cycles 2000, RAM 4, flags on on on on on on, exe [KEEN4E.EXE], dirs [] []";
  // With a tab after it, the word is not the mount command. That leaves C: without a folder, so
  // the game goes as well as the directories, and each loss has its own note.
  rows.push_back({"MountTabIsNoBlank",
                  {{"mount C", "mount\tC \"/mnt/sd/dosbox/keen\""}},
                  "cycles 2000, RAM 4, flags on on on on on on, exe [], dirs [] []",
                  {"dosbox.conf, line 49: c: switches to no drive: C: is not mounted here, and no "
                   "game runs from it",
                   noScript,
                   "dosbox.conf: no mount line in [autoexec]; DosBox Directory and Game Directory "
                   "left empty"},
                  true});
  // The two quotes in the middle of the path are what is refused; the note names the mount line
  // and both directories stay empty.
  rows.push_back({"MountQuoteInThePath",
                  {{"mount C", "mount C \"/mnt/sd/dos\"\"box/keen\""}},
                  unmounted,
                  {"dosbox.conf, line 48: the mount line's path holds a double quote DOSBox does "
                   "not read; not taken",
                   noScript},
                  true});
  // As in the percent row for the game, 100%% is read as 100%, and ke%1en% loses the empty %1 and
  // the lone last sign to become keen.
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

// Row names become test names, so a new row needs a unique one without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, AsDosBoxReads, testing::ValuesIn(Rows()),
                         [](const auto& instance) { return instance.param.name; });

// Each [autoexec] DOSBox was run on opens as DOSBox ran it (ExpectOpensAsRan); where the window
// cannot show that, the note named here says why.
TEST(AutoexecProbes, OpenWithWhatDosBoxRan) {
  // Maps a probe's name to a piece of the note that must appear. For these the values are not
  // compared, so a probe belongs here only when the window has no way to show what DOSBox ran.
  const std::map<std::string, std::string> explained = {
      {"cr3", "holds a CR, which DOS drops"},
      {"cr4", "holds a CR, which DOS drops"},
      {"u2", "where DOSBox's batch ends"},  // DOSBox runs GA, which the card lacks
  };
  const std::string full = Fixture("output/golden/full/dosbox.conf");
  // The 11 is the length of "[autoexec]\n": the header is kept and the probe's own lines follow it
  // directly.
  const std::string settings = full.substr(0, full.find("[autoexec]\n") + 11);
  for (const auto& probe : test::AutoexecProbes("reading/autoexec-probes.txt")) {
    // All probes run inside one test, so the trace is what tells which one failed.
    SCOPED_TRACE(probe.name + ":\n" + probe.autoexec);
    test::ScratchDir dir(test::MemoryBacked());
    WriteFile(dir.path() / "dosbox.conf", settings + probe.autoexec);
    for (const char* name : {"keen.gpe", "mapper.txt"}) {
      WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
    }
    const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
    const std::string notes = NotesText(loaded.notes);
    // A listed probe has its note checked and then skips the general comparison below.
    if (const auto why = explained.find(probe.name); why != explained.end()) {
      EXPECT_NE(notes.find(why->second), std::string::npos) << notes;
      continue;
    }
    test::ExpectOpensAsRan(probe.ran, loaded.settings, notes);
  }
}

// The event DOSBox's own mapper binds to each key code, from the mapper file it wrote with no
// file to load (-startmapper, Save).
std::map<int, std::string> DosBoxDefaultEvents() {
  std::map<int, std::string> events;
  std::istringstream in(Fixture("reading/dosbox-mapper.txt"));
  // The event name is the first word and getline takes the rest of the line, so an event with
  // nothing bound still uses up just its own line.
  for (std::string event, bind; in >> event && std::getline(in, bind);) {
    // An event with no key binding, such as one bound to nothing, has no entry in the map.
    const auto open = bind.find("\"key ");
    if (open == std::string::npos) continue;
    const auto close = bind.find('"', open + 1);
    // Five characters are skipped for the quote, "key" and the blank. With the rest of a line
    // being  "key 109", the quotes are at 1 and 9, and three characters from 6 give 109.
    const std::string code = bind.substr(open + 5, close - open - 5);
    // More words after the code mean the key is bound together with something else. stoi would
    // stop at the blank and take it for the plain key, so such bindings are left out.
    if (code.find(' ') == std::string::npos) {
      events[std::stoi(code)] = event;
    }
  }
  return events;
}

// The pad keys are mapper.txt's only where DOSBox, started in the game's folder, opens it by the
// name mapperfile= gives, in any case as the card's FAT finds it; else DOSBox's own.
TEST(MapperFileProbes, PadKeysAreTheOnesDosBoxLoads) {
  const auto defaults = DosBoxDefaultEvents();
  const std::string full = Fixture("output/golden/full/dosbox.conf");
  for (const auto& probe : test::MapperFileProbes()) {
    SCOPED_TRACE(probe.line + " opened " + probe.opened);
    test::ScratchDir dir(test::MemoryBacked());
    std::string conf = full;
    // The 21 characters are the whole of mapperfile=mapper.txt, so the probe's line takes its
    // place and the line count stays the same.
    conf.replace(conf.find("mapperfile=mapper.txt"), 21, probe.line);
    WriteFile(dir.path() / "dosbox.conf", conf);
    for (const char* name : {"keen.gpe", "mapper.txt"}) {
      WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
    }
    const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
    const std::string notes = NotesText(loaded.notes);
    // Decided by the name DOSBox was recorded to open, not by the text of the line, so the
    // reader's own parsing is not repeated in the expectation.
    const bool used = SameIgnoringAsciiCase(probe.opened, "mapper.txt") ||
                      SameIgnoringAsciiCase(probe.opened, "./mapper.txt");
    // Checked both ways: the note has to be absent when the file is used and present when it is
    // not.
    EXPECT_EQ(notes.find("mapper.txt: not used: dosbox.conf") == std::string::npos, used) << notes;
    const GameSettings saved = test::FullSettings();
    for (const MapperInput& input : MapperInputs()) {
      // Inputs without a pad number are passed over; this test compares the numbered pad keys.
      if (!InfoOf(input.button).padNumber) continue;
      // Default events are looked up by the input's key code. at() throws if DOSBox's file had no
      // plain binding for it, so a gap fails the test instead of comparing with an empty name.
      EXPECT_EQ(loaded.settings.Binding(input.button),
                used ? saved.Binding(input.button) : defaults.at(input.code))
          << PadButtonName(input.button);
    }
  }
}

// A line holding a NUL byte is read as DOSBox reads it: a flag or the SoundBlaster as DOSBox
// holds it, a list's value too or with a note naming the key.
TEST(NulProbes, OpenWithTheValuesDosBoxHolds) {
  const std::string full = Fixture("output/golden/full/dosbox.conf");
  for (const auto& probe : test::NulProbes()) {
    // This Edited belongs to the test namespace and takes a probe; it is not the one above that
    // takes a list of edits.
    const std::string conf = test::Edited(full, probe);
    // PrintToString writes a NUL as an escape, so the failing line can be read; 400 characters
    // keep the trace short.
    SCOPED_TRACE(testing::PrintToString(conf.substr(0, 400)));
    test::ScratchDir dir(test::MemoryBacked());
    WriteFile(dir.path() / "dosbox.conf", conf);
    for (const char* name : {"keen.gpe", "mapper.txt"}) {
      WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
    }
    const LoadedGameConfig loaded = LoadGameConfig(dir.path().string());
    const GameSettings& s = loaded.settings;
    const std::string notes = NotesText(loaded.notes);
    // Ties the key as written in dosbox.conf to its field, so one comparison serves all five
    // flags.
    const std::map<std::string, bool GameSettings::*> flags = {
        {"gus", &GameSettings::Gus},
        {"pcspeaker", &GameSettings::PcSpeaker},
        {"xms", &GameSettings::Xms},
        {"ems", &GameSettings::Ems},
        {"umb", &GameSettings::Umb}};
    if (const auto flag = flags.find(probe.key); flag != flags.end()) {
      EXPECT_EQ(s.*flag->second, probe.held == "true") << probe.key << "\n" << notes;
    } else if (probe.key == "sbtype") {
      // The window holds no type, just on or off, so any type DOSBox held other than none counts
      // as on.
      EXPECT_EQ(s.SoundBlaster, probe.held != "none") << notes;
    } else {
      // Keys that are neither flags nor sbtype land here, and whatever is not memsize is treated
      // as cycles. A new kind of key needs its own branch.
      const auto& items = probe.key == "memsize" ? RamItems() : CyclesItems();
      const auto choice = probe.key == "memsize" ? s.RamChoice : s.CyclesChoice;
      const std::string shown =
          choice ? std::string(items[static_cast<std::size_t>(*choice)]) : std::string("none");
      // A list can show none but its own items, so a held value outside it cannot match; it then
      // has to be named in a note.
      if (shown != probe.held) {
        EXPECT_NE(notes.find(probe.key + "="), std::string::npos) << shown << "\n" << notes;
      }
    }
  }
}

// Each mapper.txt DOSBox was seen to load opens as DOSBox bound it (ExpectPadAAsDosBoxBinds).
TEST(MapperProbes, PadKeysAreBoundAsDosBoxBindsThem) {
  // The probes carry a whole mapper.txt each, so no game folder is written here; the helper gets
  // the text and how the run ended.
  for (const auto& probe : test::MapperProbes()) {
    if (probe.pressed != "a") continue;  // a modifier held with it: no single pad button
    SCOPED_TRACE(probe.name);
    test::ExpectPadAAsDosBoxBinds(probe.mapper, probe.ended);
  }
}

// A file DOSBox 0.74 stops on has a note saying so, on the line where it does; the longest it
// starts on has none.
TEST(StopProbes, FilesDosBoxStopsOnHaveANote) {
  const std::string full = Fixture("output/golden/full/dosbox.conf");
  for (const auto& probe : test::StopProbes()) {
    SCOPED_TRACE(probe.kind + " " + std::to_string(probe.bytes));
    std::string conf = full;
    if (probe.kind == "autoexec") {
      // Keeps everything up to and including the header, again 11 characters, and then adds
      // commands of the size the probe asks for.
      conf = conf.substr(0, conf.find("[autoexec]\n") + 11) +
             test::AutoexecOfBytes(probe.bytes, "/mnt/sd/");
    } else {
      // For the other probes the kind is passed on to say which value is made long.
      conf = test::WithLongValue(conf, probe.kind, probe.bytes);
    }
    test::ScratchDir dir(test::MemoryBacked());
    WriteFile(dir.path() / "dosbox.conf", conf);
    for (const char* name : {"keen.gpe", "mapper.txt"}) {
      WriteFile(dir.path() / name, Fixture(std::string("output/golden/full/") + name));
    }
    const std::string notes = NotesText(LoadGameConfig(dir.path().string()).notes);
    const std::string stops = "DOSBox 0.74 will not start this file";
    // Compared as two booleans, so a note on a file that DOSBox does start fails as surely as a
    // missing one.
    EXPECT_EQ(notes.find(stops) != std::string::npos, probe.stops) << notes;
    if (probe.stops && probe.kind == "autoexec") {
      // One byte over: the last line, exit, passes the limit.
      const int lines = static_cast<int>(std::count(conf.begin(), conf.end(), '\n'));
      EXPECT_NE(notes.find("line " + std::to_string(lines) + ": " + stops), std::string::npos)
          << notes;
    }
  }
}

}  // namespace
}  // namespace orvandel
