// SPDX-License-Identifier: GPL-3.0-or-later
// Files edited by hand, written by other programs, or not files at all: what opens, and the
// note for each thing that does not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "reading/LoadGameConfig.h"
#include "reading/SettingsText.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadFile;
using test::WriteFile;

// The last line of a file that starts with from, replaced by to (several lines, or none).
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  // Replace works on whole lines: from need only be the start of one, and the line goes together
  // with its LF, so to has to bring an LF of its own for each line it puts back. An empty to
  // removes the line.
  std::string text = ReadFile(file);
  // The LF put in front lets the first line match like any other, and it also makes the index
  // right: in "a\nb\n" a search for b finds the LF before it at 2 of the lengthened text, which is
  // where b itself stands in text.
  const auto at = ("\n" + text).rfind("\n" + from);  // where the line starts in text
  // ASSERT_NE leaves only this function, with the file unwritten; the arrange that called it goes
  // on to its next step.
  ASSERT_NE(at, std::string::npos) << from;
  const auto end = text.find('\n', at);
  text.replace(at, end + 1 - at, to);
  WriteFile(file, text);
}

// Puts a CR before every LF and copies all other bytes, so text that already had CR LF would come
// out with CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The step back is counted from the file's own time, not from now. Files written within one test
// lie too close together in time to tell which is newer, so cases that depend on age set them
// minutes apart.
void MakeOlder(const fs::path& file, int minutes) {
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::minutes(minutes));
}

// One case of the table: what is done to a freshly written full save, and what opening it must
// then give. The settings are stated as a difference from the full save, so a row names just what
// the edit costs or alters.
struct Edit {
  const char* name;
  std::function<void(const fs::path& game)> arrange;
  // Compared as one text with a line break after each, so their order and exact wording count, and
  // an empty list means that no note at all may appear.
  std::vector<std::string> notes;
  // Null where the edit must not alter what is read.
  std::function<void(GameSettings&)> change;  // from the full save
  // Its permissions are taken away only while the child reads, not in arrange, because the
  // snapshot before that is made with the file still readable.
  const char* deny = nullptr;                 // a file this process may not read
};

// googletest finds this by argument lookup and prints a failing case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

// What an ordinary user gets opening the folder, in a child that drops root's rights and that
// a watchdog stops should anything block.
std::string OpenedAsUser(const fs::path& folder) {
  // The child shares no memory with the test, so the settings and notes come back as text through
  // this pipe. An error is sent the same way, which lets a caller compare either outcome with one
  // string.
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const int status = test::RunInChild(
      [&] {
        ::close(pipe[0]);
        std::string text;
        try {
          const LoadedGameConfig loaded = LoadGameConfig(folder.string());
          text = test::SettingsText(loaded.settings) + "--\n" + NotesText(loaded.notes);
        } catch (const FolderUnreadable& e) {
          // A folder that cannot be opened is an answer here, not a failed child: the text is sent
          // as usual and the child still ends with 0.
          text = std::string("error: ") + e.what() + "\n";
        }
        // The parent starts reading only when RunInChild has returned, so the whole text has to
        // fit into the pipe's buffer; a longer one would block this write until the watchdog steps
        // in. A short write gives status 1, which the caller sees as "child status" text.
        const bool sent =
            ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return sent ? 0 : 1;
      },
      /*unprivileged=*/true, /*watchdogSeconds=*/20);
  ::close(pipe[1]);
  // The parent's own write end had to be closed before this loop: read returns 0, the end of the
  // text, only when no write end is left open.
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  // With a nonzero status whatever arrived is dropped, as it may be cut short; the status text
  // matches no expected result, so the test fails and shows why.
  return status == 0 ? text : "child status " + std::to_string(status);
}

// A scratch tree the child may enter, with the full save in game/.
struct SavedGame {
  // Declared before game, whose initializer uses its path; members are initialized in the order
  // they are declared.
  test::ScratchDir scratch;
  fs::path game = scratch.path() / "game";

  SavedGame() {
    // Sets mode 0755 on the scratch folder. Without read and search rights for others, the child
    // could not reach game/ once it has dropped root, and each case would end in a permission
    // error.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    fs::create_directory(game);
    for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
      WriteFile(game / name, Fixture(std::string("output/golden/full/") + name));
    }
  }
};

class HandEdited : public testing::TestWithParam<Edit> {};

// Runs one row: edit the save, open it as an ordinary user, then check that the folder is
// unchanged and that settings and notes are exactly the expected ones.
TEST_P(HandEdited, OpensWithItsNotes) {
  const Edit& edit = GetParam();
  SavedGame saved;
  edit.arrange(saved.game);
  const auto before = test::Snapshot(saved.game);
  if (edit.deny) fs::permissions(saved.game / edit.deny, fs::perms::none);
  const std::string opened = OpenedAsUser(saved.game);
  // The owner's right to read comes back before the second snapshot, so that both snapshots are
  // taken of a file its owner can read.
  if (edit.deny) fs::permissions(saved.game / edit.deny, fs::perms::owner_read);
  EXPECT_EQ(test::Snapshot(saved.game), before) << "reading changed the folder";

  GameSettings expected = test::FullSettings();
  // The full settings hold an overclock choice that opening the folder does not give back in any
  // row, so it is cleared before the row's own change.
  expected.OverclockChoice.reset();
  if (edit.change) edit.change(expected);
  std::string notes;
  for (const auto& note : edit.notes) notes += note + "\n";
  EXPECT_EQ(opened, test::SettingsText(expected) + "--\n" + notes);
}

const std::string kConf = "dosbox.conf", kMapper = "mapper.txt", kScript = "keen.gpe";

// Without dosbox.conf's values: the script's directories and mapper.txt's keys stay.
void WithoutTheConfig(GameSettings& s) {
  s.GameExe.clear();
  s.CyclesChoice.reset();
  s.RamChoice.reset();
  s.SoundBlaster = s.Gus = s.PcSpeaker = s.Xms = s.Ems = s.Umb = false;
}

// Every row starts from a new copy of the full save. Line numbers in the notes count the lines of
// the edited file, so a line added to or removed from the golden files shifts them, as does an
// edit that puts several lines in place of one.
const Edit kEdits[] = {
    {"CrLf",
     [](const fs::path& g) {
       // The script keeps its LF ends here: CR LF passes without a note in these two files, while
       // the script's own case, ScriptWithCrLf, expects one.
       for (const auto& name : {kConf, kMapper}) WriteFile(g / name, WithCrLf(ReadFile(g / name)));
     },
     {},
     nullptr},
    {"BlanksCaseCommentsAndOrder",
     [](const fs::path& g) {
       // The two commented values and the bare word without "=" must all be passed over; none of
       // them may set cycles or cause a note.
       Replace(g / kConf, "[cpu]", "  [CPU]  \n# cycles=1000\n% cycles=1200\ncycles\n");
       // Of two values for one key in a section the later counts, so 2000 still stands after 1000.
       // Key names match in any case, with blanks and tabs around them, and the unknown foo is
       // skipped silently.
       Replace(g / kConf, "cycles=2000", "CYCLES = 1000\nfoo=bar\n\tCycles\t=\t2000  \n");
       Replace(g / kConf, "memsize=4", "MemSize= 4\n");
       // A key counts only in its own section: gus=false now stands under [render] and must not
       // switch off what [Gus] sets below it.
       Replace(g / kConf, "[gus]", "[render]\ngus=false\n[Gus]\n");
       Replace(g / kConf, "gus=true", "gus = True \n");
       Replace(g / kConf, "xms=true", "XMS=TRUE\n");
       // Sections in another order, and one unknown.
       std::string text = ReadFile(g / kConf);
       const auto dos = text.find("[dos]");
       const auto autoexec = text.find("[autoexec]");
       // Moves the part from [dos] up to [autoexec] in front of everything that preceded it, and
       // leaves [autoexec] last. The memsize=1 under the unknown [extra] comes first in the file
       // and still must not count as the RAM.
       WriteFile(g / kConf, "[extra]\nmemsize=1\n" + text.substr(dos, autoexec - dos) +
                                text.substr(0, dos) + text.substr(autoexec));
     },
     {},
     nullptr},
    {"Cycles3000",
     [](const fs::path& g) { Replace(g / kConf, "cycles=2000", "cycles=3000\n"); },
     {"dosbox.conf, line 11: cycles=3000 is not one of CPU Cycles' values; nothing picked"},
     [](GameSettings& s) { s.CyclesChoice.reset(); }},
    {"Memsize16",
     [](const fs::path& g) { Replace(g / kConf, "memsize=4", "memsize=16\n"); },
     {"dosbox.conf, line 8: memsize=16 is not one of Amount of RAM's values; nothing picked"},
     [](GameSettings& s) { s.RamChoice.reset(); }},
    {"SbPro1",
     [](const fs::path& g) { Replace(g / kConf, "sbtype=sb16", "sbtype=sbpro1\n"); },
     {"dosbox.conf, line 18: sbtype=sbpro1 is taken as SoundBlaster on, which Save writes as "
      "sbtype=sb16"},
     nullptr},
    {"SbNoneAndFlagsNotBoolean",
     [](const fs::path& g) {
       // All three edits swap one line for one, so the later numbers 27 and 46 hold. NONE in
       // capitals is plainly off and gets no note, while gus=1 and umb=yes are taken as true and
       // noted.
       Replace(g / kConf, "sbtype=sb16", "sbtype=NONE\n");
       Replace(g / kConf, "gus=true", "gus=1\n");
       Replace(g / kConf, "umb=true", "umb=yes\n");
     },
     {"dosbox.conf, line 27: gus=1 is taken as true, as DOSBox takes it",
      "dosbox.conf, line 46: umb=yes is taken as true, as DOSBox takes it"},
     [](GameSettings& s) { s.SoundBlaster = false; }},
    {"NulByte",
     [](const fs::path& g) {
       // The length is given because a plain literal would end at the NUL and lose the LF, joining
       // the next line to this one: 11 characters of cycles=2000, the NUL and the LF make 13. The
       // note shows the NUL as "?".
       Replace(g / kConf, "cycles=2000", std::string("cycles=2000\0\n", 13));
     },
     // DOSBox reads past the NUL: its config -writeconf gives cycles=2000 back.
     {"dosbox.conf, line 11: cycles=2000? is taken as 2000, as DOSBox takes it"},
     nullptr},
    {"CarriageReturnInTheCommand",
     [](const fs::path& g) { Replace(g / kConf, "KEEN4E.EXE", "KEEN4E\rEXE\n"); },
     // DOSBox's batch reader drops the CR: DOS runs KEEN4EEXE.
     {"dosbox.conf, line 50: the line holds a CR, which DOS drops; Game Executable shows the "
      "line without it"},
     [](GameSettings& s) { s.GameExe = "KEEN4EEXE"; }},
    // DOSBox skips the comment; DOS runs the command the same with its blanks.
    {"CommandAfterACommentAsItStands",
     [](const fs::path& g) {
       Replace(g / kConf, "KEEN4E.EXE", "  # KEEN4E.EXE\n  KEEN4E.EXE /x  \nexit\n");
     },
     {"dosbox.conf, line 52: exit runs after the game; the window keeps only the game's line, "
      "and Save writes none after it"},
     [](GameSettings& s) { s.GameExe = "  KEEN4E.EXE /x  "; }},
    {"UnquotedMountLine",
     [](const fs::path& g) {
       // The drive letter in lower case, a path without quotes and an option after the path must
       // all still be read as the script's folder.
       Replace(g / kConf, "mount C", "  MOUNT c /mnt/sd/dosbox/games/keen -t dir\n");
     },
     {},
     nullptr},
    {"MountLineOffTheCard",
     [](const fs::path& g) { Replace(g / kConf, "mount C", "mount C \"/home/keen\"\n"); },
     {"dosbox.conf, line 48: the mount line's path /home/keen is not a folder below /mnt/sd/; "
      "not taken"},
     nullptr},
    {"MountLineNotTheScripts",
     [](const fs::path& g) { Replace(g / kConf, "mount C", "mount C \"/mnt/sd/dosbox/other\"\n"); },
     {"dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/other is not the launch "
      "script's; the script's directories taken"},
     nullptr},
    {"MapperLinesWithTwoInputs",
     [](const fs::path& g) {
       // Key 32 is no key of the pad and is ignored without a note, so key 110 keeps key_lctrl as
       // in the full save.
       Replace(g / kMapper, "key_lctrl", "key_lctrl \"key 110\" \"key 32\"\n");
       Replace(g / kMapper, "key_space", "key_space \"key 109\" \"key 111\"\n");
       // The key_enter line held key 111, the pad's Y. It has to go, or Y would be bound on two
       // lines; now key_space serves both A and Y.
       Replace(g / kMapper, "key_enter", "");
     },
     {},
     [](GameSettings& s) { s.Binding(PadButton::Y) = "key_space"; }},
    {"MapperEventsTheWindowCannotShow",
     [](const fs::path& g) {
       // Notes about lines not taken come first (9, then 15), then those about single pad keys
       // (97, then 109), so the expected order is not that of the lines. The directions are fixed:
       // key_w on U only brings a note and changes no setting.
       Replace(g / kMapper, "key_up", "key_w \"key 97\"\n");
       Replace(g / kMapper, "key_space", "hand_shutdown \"key 109\"\n");
       // An event name in capitals is taken like the usual one, so Y keeps key_enter and no note
       // appears.
       Replace(g / kMapper, "key_enter", "KEY_ENTER \"key 111\"\n");
       Replace(g / kMapper, "key_esc", "key_esc \"key 105 mod1\"\n");
       WriteFile(g / kMapper, ReadFile(g / kMapper) + "key_z \"key 113\"\n");
     },
     {"mapper.txt, line 9: key 105 (Start) binds key_esc only with mod1 held, which the pad "
      "cannot; not taken",
      "mapper.txt, line 15: key 113 (+) is bound on line 14 already; not taken here",
      "mapper.txt, line 1: key 97 (U) is bound to key_w; Save writes key_up",
      "mapper.txt, line 7: key 109 (A) is bound to hand_shutdown, which the keyboard window does "
      "not offer; A key left empty"},
     [](GameSettings& s) {
       s.Binding(PadButton::A).clear();
       s.Binding(PadButton::Start).clear();
     }},
    // Saved by DOSBox 0.74's mapper editor ("Save", with usescancodes=false): the PC's own keys.
    {"MapperOfDosBoxsOwnEditor",
     [](const fs::path& g) { WriteFile(g / kMapper, Fixture("reading/dosbox-mapper.txt")); },
     {"mapper.txt, line 59: key 97 (U) is bound to key_a; Save writes key_up",
      "mapper.txt, line 75: key 99 (L) is bound to key_c; Save writes key_left",
      "mapper.txt, line 47: key 101 (D) is bound to key_e; Save writes key_down",
      "mapper.txt, line 63: key 103 (R) is bound to key_g; Save writes key_right"},
     [](GameSettings& s) {
       // Without scancodes the key numbers are character codes, so each pad key meets the letter
       // of its number: 109 is m, which puts key_m on A, and 105 is i, which puts key_i on Start.
       const std::pair<PadButton, const char*> keys[] = {
           {PadButton::L1, "key_k"},     {PadButton::R1, "key_l"},    {PadButton::A, "key_m"},
           {PadButton::Y, "key_o"},      {PadButton::B, "key_n"},     {PadButton::X, "key_p"},
           {PadButton::Select, "key_j"}, {PadButton::Start, "key_i"}, {PadButton::Plus, "key_q"},
           {PadButton::Minus, "key_r"}};
       for (const auto& [button, key] : keys) s.Binding(button) = key;
     }},
    {"NoMapperFile",
     [](const fs::path& g) { fs::remove(g / kMapper); },
     {"mapper.txt: not in the folder; nothing taken from it"},
     [](GameSettings& s) { s.Bindings = GameSettings::InitialBindings(); }},
    {"NoConfigFile",
     [](const fs::path& g) { fs::remove(g / kConf); },
     {"dosbox.conf: not in the folder; nothing taken from it"},
     WithoutTheConfig},
    {"ConfigAFifo",
     [](const fs::path& g) {
       fs::remove(g / kConf);
       // Opening a FIFO to read blocks until something writes to it. The kind of file therefore
       // has to be checked without a blocking open, or the watchdog ends the child.
       ASSERT_EQ(::mkfifo((g / kConf).c_str(), 0666), 0);
     },
     {"dosbox.conf: not a regular file; skipped"},
     WithoutTheConfig},
    {"MapperALinkToADevice",
     [](const fs::path& g) {
       fs::remove(g / kMapper);
       // The link leads to a device that can be read without end, so the check has to look at what
       // the link points to, and reading to the end would never finish.
       fs::create_symlink("/dev/zero", g / kMapper);
     },
     {"mapper.txt: not a regular file; skipped"},
     [](GameSettings& s) { s.Bindings = GameSettings::InitialBindings(); }},
    {"ConfigADirectory",
     [](const fs::path& g) {
       fs::remove(g / kConf);
       fs::create_directory(g / kConf);
     },
     {"dosbox.conf: not a regular file; skipped"},
     WithoutTheConfig},
    {"ConfigOf2MiB",
     [](const fs::path& g) {
       std::string comments;
       while (comments.size() < 2 * 1024 * 1024) comments += "# a comment line of some length\n";
       // The whole valid config follows the comments, so its size is the only reason to skip it.
       WriteFile(g / kConf, comments + ReadFile(g / kConf));
     },
     {"dosbox.conf: larger than 1 MiB; skipped"},
     WithoutTheConfig},
    {"MapperUnreadable",
     [](const fs::path&) {},
     {"mapper.txt: cannot be read (Permission denied); skipped"},
     [](GameSettings& s) { s.Bindings = GameSettings::InitialBindings(); },
     "mapper.txt"},
    {"TwoScriptsOneOfTheMountLinesFolder",
     [](const fs::path& g) {
       // Written last and also made the newer by ten minutes, old.gpe would win by age; keen.gpe
       // must be taken all the same, because the mount line's folder is its own.
       WriteFile(g / "old.gpe",
                 "#!/bin/sh\nDIRROOT=/mnt/sd/dosbox\nDIRGAME=${DIRROOT}/games/old\n");
       MakeOlder(g / kScript, 10);
     },
     {"launch script keen.gpe taken, the one whose folder is dosbox.conf's mount line's; not "
      "taken: old.gpe"},
     nullptr},
    {"TwoScriptsTheNewerTaken",
     [](const fs::path& g) {
       // The copy names the same folders, so the mount line cannot decide between the two and the
       // time of change does.
       fs::copy_file(g / kScript, g / "keen2.gpe");
       MakeOlder(g / kScript, 10);
     },
     {"launch script keen2.gpe taken, the most recently changed; not taken: keen.gpe"},
     [](GameSettings& s) { s.GameName = "keen2.gpe"; }},
    {"NoScript",
     [](const fs::path& g) { fs::remove(g / kScript); },
     {"no launch script in the folder; Game Name left empty",
      "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen does not part into "
      "the two directories in exactly one way; DosBox Directory and Game Directory left empty"},
     [](GameSettings& s) { s.GameName = s.DosBoxDir = s.GameDir = ""; }},
    {"ScriptAFifo",
     [](const fs::path& g) {
       fs::remove(g / kScript);
       ASSERT_EQ(::mkfifo((g / kScript).c_str(), 0666), 0);
     },
     {"no launch script in the folder; Game Name left empty",
      "not read as launch scripts, being no regular files: keen.gpe (a FIFO)",
      "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen does not part into "
      "the two directories in exactly one way; DosBox Directory and Game Directory left empty"},
     [](GameSettings& s) { s.GameName = s.DosBoxDir = s.GameDir = ""; }},
    {"ManyScriptsNamedAFew",
     [](const fs::path& g) {
       for (int i = 1; i <= 7; ++i) {
         const fs::path copy = g / ("keen" + std::to_string(i) + ".gpe");
         // All eight scripts name the mount line's folder, so age decides. The note lists five of
         // the seven others and counts the rest: 7 - 5 = 2 more.
         fs::copy_file(g / kScript, copy);
         MakeOlder(copy, 10);
       }
     },
     {"launch script keen.gpe taken, the most recently changed; not taken: keen1.gpe, keen2.gpe, "
      "keen3.gpe, keen4.gpe, keen5.gpe and 2 more"},
     nullptr},
    // Looked into only as no file under a script's usual name is one.
    {"ScriptUnderAnotherName",
     [](const fs::path& g) {
       fs::rename(g / kScript, g / "START.BAT");
       // A program beside the script must neither be taken for one nor be mentioned in a note.
       WriteFile(g / "KEEN4E.EXE", "MZ");
     },
     {},
     [](GameSettings& s) { s.GameName = "START.BAT"; }},
    {"NoScriptAMountLineOfOneWay",
     [](const fs::path& g) {
       fs::remove(g / kScript);
       // Two parts divide in one way only, "dos box" and "keen 4". The save's own
       // dosbox/games/keen could be dosbox with games/keen or dosbox/games with keen, which is why
       // the other cases without a script leave both directories empty.
       Replace(g / kConf, "mount C", "mount C \"/mnt/sd/dos box/keen 4\"\n");
     },
     {"no launch script in the folder; Game Name left empty"},
     [](GameSettings& s) {
       s.GameName = "";
       s.DosBoxDir = "dos box";
       s.GameDir = "keen 4";
     }},
    {"FilesThatAreNoScripts",
     [](const fs::path& g) {
       const std::string script = ReadFile(g / kScript);
       // Each file from here on lacks something of a launch script: this one has no #! line,
       // run.sh names another shell, half.sh has no DIRGAME, and big.gpe is a script with 64 KiB
       // added.
       WriteFile(g / "readme.txt", "DIRROOT=/mnt/sd/x\nDIRGAME=/mnt/sd/x/y\n");
       WriteFile(g / "run.sh", "#!/bin/bash\nDIRROOT=/mnt/sd/x\nDIRGAME=/mnt/sd/x/y\n");
       WriteFile(g / "half.sh", "#! /bin/sh\nDIRROOT=/mnt/sd/x\n");
       WriteFile(g / "big.gpe", script + std::string(64 * 1024, '#'));
       WriteFile(g / ".orvandel-Ab12Cd", script);
       WriteFile(g / "DOSBOX.CONF", script);
       fs::create_directory(g / "dir.gpe");
       // With keen.gpe the oldest, any of the others accepted as a script would be taken instead
       // of it or at least named in a note; the empty list of notes shows that none was.
       MakeOlder(g / kScript, 10);
     },
     {},
     nullptr},
    {"HiddenScriptAndItsQuotedForm",
     [](const fs::path& g) {
       fs::remove(g / kScript);
       // Quoted and bare pieces side by side join into one word, as in the shell: "/mnt/sd/it's "
       // and 'a dos' give /mnt/sd/it's a dos. The first DIRGAME would end in o'neil x; the second
       // replaces it and ends in o'neil.
       WriteFile(g / ".gpe",
                 "#!/bin/sh\n"
                 "  DIRROOT=\"/mnt/sd/it's \"'a dos'\n"
                 "DIRGAME=$DIRROOT/'games/'o\\'neil\\ x  # the shell's value is the last one\n"
                 "DIRGAME=\"${DIRROOT}\"/'games/o'\\''neil'\n");
       // The mount line has to name the same folder as the script, or a note about the difference
       // would appear.
       Replace(g / kConf, "mount C", "mount C \"/mnt/sd/it's a dos/games/o'neil\"\n");
     },
     {},
     [](GameSettings& s) {
       s.GameName = ".gpe";
       s.DosBoxDir = "it's a dos";
       s.GameDir = "games/o'neil";
     }},
    {"ScriptExpandingAnotherVariable",
     [](const fs::path& g) { Replace(g / kScript, "DIRROOT=", "DIRROOT=$HOME/dosbox\n"); },
     {"keen.gpe, line 2: DIRROOT=$HOME/dosbox is not a folder below /mnt/sd/ in a form this tool "
      "reads; DosBox Directory not taken from it",
      "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen does not part into "
      "the two directories in exactly one way; DosBox Directory and Game Directory left empty"},
     [](GameSettings& s) { s.DosBoxDir = s.GameDir = ""; }},
    {"ScriptGameFolderOutsideItsRoot",
     [](const fs::path& g) { Replace(g / kScript, "DIRGAME=", "DIRGAME=/mnt/sd/games/keen\n"); },
     {"keen.gpe, line 3: DIRGAME=/mnt/sd/games/keen is not a folder below DIRROOT in a form this "
      "tool reads; Game Directory not taken from it",
      "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen does not part into "
      "the two directories in exactly one way; DosBox Directory and Game Directory left empty"},
     [](GameSettings& s) { s.DosBoxDir = s.GameDir = ""; }},
    {"ScriptRootInTheHomeFolder",
     [](const fs::path& g) { Replace(g / kScript, "DIRROOT=", "DIRROOT=~/dosbox\n"); },
     {"keen.gpe, line 2: DIRROOT=~/dosbox is not a folder below /mnt/sd/ in a form this tool "
      "reads; DosBox Directory not taken from it",
      "dosbox.conf, line 48: the mount line's folder /mnt/sd/dosbox/games/keen does not part into "
      "the two directories in exactly one way; DosBox Directory and Game Directory left empty"},
     [](GameSettings& s) { s.DosBoxDir = s.GameDir = ""; }},
    {"ScriptNameWithALineBreak",
     [](const fs::path& g) { WriteFile(g / "keen\n.gpe", ReadFile(g / kScript)); },
     {"a launch script whose name holds a line break (keen?.gpe) is not taken: Game Name cannot "
      "hold it"},
     nullptr},
    {"MapperOverAMebibyte",
     [](const fs::path& g) {
       // The added bytes alone are exactly 1 MiB, so the save's own lines carry the file over the
       // limit.
       WriteFile(g / kMapper, ReadFile(g / kMapper) + std::string(1 << 20, '#'));
     },
     {"mapper.txt: larger than 1 MiB; skipped"},
     [](GameSettings& s) { s.Bindings = GameSettings::InitialBindings(); }},
    {"ScriptWithCrLf",
     [](const fs::path& g) { WriteFile(g / kScript, WithCrLf(ReadFile(g / kScript))); },
     {"keen.gpe: its lines end in CR LF, which /bin/sh takes as part of each line; read without "
      "the CR"},
     nullptr},
};

// The generator makes each row's name part of the test's name, so names have to be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HandEdited, testing::ValuesIn(kEdits),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(Folder, WithoutAnEarlierSaveOpensFresh) {
  SavedGame saved;
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) fs::remove(saved.game / name);
  WriteFile(saved.game / "KEEN4E.EXE", "MZ");
  // This script sets neither DIRROOT nor DIRGAME, so it is no sign of an earlier save. With all
  // three files of a save gone, their absence brings no notes, unlike a folder where just one is
  // missing.
  WriteFile(saved.game / "run.sh", "#!/bin/sh\nexec dosbox\n");
  const LoadedGameConfig loaded = LoadGameConfig(saved.game.string());
  EXPECT_FALSE(loaded.found);
  EXPECT_EQ(NotesText(loaded.notes), "");
  EXPECT_EQ(test::SettingsText(loaded.settings), test::SettingsText(GameSettings()));
}

TEST(Folder, TakesTheScriptItIsAskedFor) {
  SavedGame saved;
  fs::copy_file(saved.game / "keen.gpe", saved.game / "keen2.gpe");
  MakeOlder(saved.game / "keen.gpe", 10);
  // The name asked for outweighs age: keen.gpe is ten minutes older and is still taken, and as
  // nothing had to be chosen there is no note about keen2.gpe.
  const LoadedGameConfig asked = LoadGameConfig(saved.game.string(), "keen.gpe");
  EXPECT_EQ(asked.script, "keen.gpe");
  EXPECT_EQ(NotesText(asked.notes), "");
  // A file of the save itself, dropped, stands for its folder.
  const std::string newer =
      "launch script keen2.gpe taken, the most recently changed; not taken: keen.gpe\n";
  const LoadedGameConfig mapper = LoadGameConfig(saved.game.string(), "mapper.txt");
  EXPECT_EQ(mapper.script, "keen2.gpe");
  EXPECT_EQ(NotesText(mapper.notes), newer);
  WriteFile(saved.game / "KEEN4E.EXE", "MZ");
  // A file that is neither a script nor part of the save gets a note of its own first; then the
  // script is picked as if none had been asked for.
  const LoadedGameConfig other = LoadGameConfig(saved.game.string(), "KEEN4E.EXE");
  EXPECT_EQ(other.script, "keen2.gpe");
  EXPECT_EQ(NotesText(other.notes), "KEEN4E.EXE is not a launch script this tool reads\n" + newer);
}

// Root reads every folder: the child drops to an ordinary user, for whom the bits hold.
TEST(Folder, ThatMayNotBeReadIsOneError) {
  SavedGame saved;
  const std::string denied =
      "error: Cannot open the folder " + saved.game.string() + ": Permission denied\n";
  // No rights, reading without search and search without reading must all give the same single
  // error. The bits are set alike for owner, group and others, so it does not matter which of
  // these the child counts as.
  for (const fs::perms perms :
       {fs::perms::none, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec}) {
    fs::permissions(saved.game, perms);
    EXPECT_EQ(OpenedAsUser(saved.game), denied) << static_cast<int>(perms);
  }
  // Reading and search come back for the child before the last check, which passes through this
  // folder to keen.gpe; otherwise it would meet "Permission denied" instead of "Not a directory".
  fs::permissions(saved.game,
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(OpenedAsUser(saved.scratch.path() / "absent"),
            "error: Cannot open the folder " + (saved.scratch.path() / "absent").string() +
                ": No such file or directory\n");
  EXPECT_EQ(OpenedAsUser(saved.game / "keen.gpe"), "error: Cannot open the folder " +
                                                       (saved.game / "keen.gpe").string() +
                                                       ": Not a directory\n");
}

}  // namespace
}  // namespace orvandel
