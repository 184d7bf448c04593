// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "reading/LoadGameConfig.h"
#include "support/ChildProcess.h"
#include "support/EnumNames.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/RefuseSystemCall.h"
#include "support/ScratchDir.h"
#include "support/WrittenText.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadFile;
using test::ScratchDir;

// Saves settings into a scratch folder and compares the result with golden files, covering refused
// settings, failures part way, file modes, links, leftovers of killed saves and saves running at
// once. Files go by relative names, so a test makes its ScratchDir before it writes or saves
// anything. The order config, launch script, mapper file matters throughout: after a failure the
// files before the failing one are new and the later ones untouched. Refused settings are caught
// earlier and leave the folder as it was. The last test runs the saved script under real shells.
void ExpectGolden(const std::string& set, const std::string& script = "keen.gpe") {
  const std::string dir = "output/golden/" + set + "/";
  EXPECT_EQ(ReadFile("dosbox.conf"), Fixture(dir + "dosbox.conf"));
  // The golden script is stored as keen.gpe, whatever name the script was saved under.
  EXPECT_EQ(ReadFile(script), Fixture(dir + "keen.gpe"));
  EXPECT_EQ(ReadFile("mapper.txt"), Fixture(dir + "mapper.txt"));
}

// What a save that must fail raised; nothing, and a failure of the test, where it raised nothing.
template <typename Error>
std::optional<Error> SaveFailure(const GameSettings& settings) {
  try {
    GameConfigSave().Save(settings);
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return std::nullopt;
}

TEST(SaveGameConfig, WritesTheThreeFilesAndLaterSavesReplaceThem) {
  ScratchDir dir;
  GameConfigSave save;
  save.Save(test::FullSettings());
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("full");
  save.Save(test::FreshSettings());
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("fresh");
}

TEST(SaveGameConfig, EmptyGameNameStopsAfterTheConfigAndLeavesAnOlderMapperFile) {
  ScratchDir dir;
  test::WriteFile("mapper.txt", "older\n");
  const auto e = SaveFailure<OutputError>(test::FreshSettings(""));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), 105);
  EXPECT_EQ(ErrorBoxText(e->what()), "I/O error 105.");
  EXPECT_EQ(e->Explanation(), "The launch script needs a Game Name: it is saved under that name.");
  EXPECT_EQ(ReadFile("dosbox.conf"), Fixture("output/golden/fresh/dosbox.conf"));
  EXPECT_EQ(ReadFile("mapper.txt"), "older\n");
  EXPECT_EQ(test::Names().size(), 2u);
}

TEST(SaveGameConfig, ScriptAsALinkThatLeadsNowhereFailsAfterTheConfig) {
  ScratchDir dir;
  fs::create_symlink("no/such/keen.gpe", "keen.gpe");
  const auto e = SaveFailure<OutputError>(test::FreshSettings("keen.gpe"));
  ASSERT_TRUE(e);
  EXPECT_EQ(ErrorBoxText(e->what()), "Invalid filename.");
  EXPECT_EQ(e->Explanation(),
            "While writing " + dir.path().string() + "/keen.gpe: No such file or directory");
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe"}));
  EXPECT_EQ(fs::read_symlink("keen.gpe"), "no/such/keen.gpe");
}

// The link's folder is there but its file is not: the save refuses it rather than create a
// file where the user never saved one.
TEST(SaveGameConfig, ConfigAsALinkToAnAbsentFileInAFolderThatIsThereStopsTheSave) {
  ScratchDir outer;
  fs::create_directory("else");
  ScratchDir folder(outer.path());
  fs::create_symlink("../else/absent.conf", "dosbox.conf");
  const auto e = SaveFailure<OutputError>(test::FreshSettings());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code(), 3);
  EXPECT_EQ(ErrorBoxText(e->what()), "Invalid filename.");
  EXPECT_EQ(e->Explanation(),
            "While writing " + folder.path().string() + "/dosbox.conf: No such file or directory");
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf"}));
  EXPECT_EQ(fs::read_symlink("dosbox.conf"), "../else/absent.conf");
  EXPECT_TRUE(fs::is_empty(outer.path() / "else"));
}

TEST(SaveGameConfig, ReadOnlyConfigStopsTheSaveBeforeAnythingChanges) {
  ScratchDir dir;
  fs::permissions(".", fs::perms::all);  // so only the file's own bits can refuse
  test::WriteFile("dosbox.conf", "kept\n");
  fs::permissions("dosbox.conf",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int status = test::RunInChild(
      [] {
        try {
          GameConfigSave().Save(test::FullSettings());
        } catch (const OutputError& e) {
          return ErrorBoxText(e.what()) == "File access denied." ? e.code() : 1;
        }
        return 0;
      },
      /*unprivileged=*/true);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ReadFile("dosbox.conf"), "kept\n");
  EXPECT_EQ(test::Names(), std::set<std::string>{"dosbox.conf"});
}

struct PartialSave {
  // Also the suffix of the test's name, so it may hold only letters and digits and must differ
  // from row to row.
  const char* what;
  const char* gameName;
  const char* blocked;  // a directory in the way, or a read-only file with readOnly
  bool readOnly;
  std::string reason;  // the system's, in the explanation's first line
  // Empty when no file had been saved; the expected text then has no second line.
  std::string saved;   // the line beneath it
  // Files that must hold the new content in spite of the failure.
  std::vector<const char*> written;
};

void PrintTo(const PartialSave& x, std::ostream* os) { *os << x.what; }

class PartialSaves : public ::testing::TestWithParam<PartialSave> {};

// The files before the failing one are replaced already; the error box must say so.
TEST_P(PartialSaves, SayWhichFilesWereSavedBeforeTheFailure) {
  const PartialSave& p = GetParam();
  ScratchDir dir;
  fs::permissions(".", fs::perms::all);  // for the ordinary user below
  if (p.readOnly) {
    test::WriteFile(p.blocked, "kept\n");
    fs::permissions(p.blocked, fs::perms::owner_read | fs::perms::others_read);
  } else if (p.blocked) {
    fs::create_directory(p.blocked);
  }
  auto settings = test::FullSettings();
  settings.GameName = p.gameName;
  const std::string path = dir.path().string() + "/" + (p.blocked ? p.blocked : "");
  const std::string expected = (p.blocked ? "While writing " + path + ": " + p.reason : p.reason) +
                               (p.saved.empty() ? "" : "\n" + p.saved);
  const int status = test::RunInChild(
      [&] {
        try {
          GameConfigSave().Save(settings);
        } catch (const OutputError& e) {
          if (e.Details() == expected) return 0;
          std::fprintf(stderr, "details: %s\n", e.Details().c_str());
          return 2;
        }
        return 1;
      },
      /*unprivileged=*/p.readOnly);
  EXPECT_EQ(status, 0) << "expected: " << expected;
  for (const char* file : p.written) {
    EXPECT_EQ(ReadFile(file), Fixture(std::string("output/golden/full/") + file)) << file;
  }
  EXPECT_EQ(test::Names().size(), p.written.size() + (p.blocked ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachFile, PartialSaves,
    ::testing::Values(
        PartialSave{"AtTheConfig", "keen.gpe", "dosbox.conf", false, "Is a directory", "", {}},
        PartialSave{"AtTheScript",
                    "keen.gpe",
                    "keen.gpe",
                    false,
                    "Is a directory",
                    "dosbox.conf was saved; keen.gpe was not.",
                    {"dosbox.conf"}},
        PartialSave{"AtTheScriptWithoutAName",
                    "",
                    nullptr,
                    false,
                    "The launch script needs a Game Name: it is saved under that name.",
                    "dosbox.conf was saved; the launch script was not.",
                    {"dosbox.conf"}},
        PartialSave{"AtTheMapperFile",
                    "keen.gpe",
                    "mapper.txt",
                    true,
                    "Permission denied",
                    "dosbox.conf and keen.gpe were saved; mapper.txt was not.",
                    {"dosbox.conf", "keen.gpe"}}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(SaveGameConfig, ScriptNamedAfterAnotherFileIsRefusedAndTheEarlierSaveStaysWhole) {
  ScratchDir dir;
  GameConfigSave save;
  auto s = test::FullSettings();
  save.Save(s);
  for (const char* name : {"dosbox.conf", "MAPPER.TXT"}) {
    s.GameName = name;
    EXPECT_THROW(save.Save(s), InvalidSettings);
  }
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("full");
}

TEST(SaveGameConfig, KeepsTheOverclockOfTheLastSaveThatPickedOne) {
  ScratchDir dir;
  GameConfigSave save;
  auto s = test::FreshSettings();
  EXPECT_EQ(save.OverclockMhz(), std::nullopt);
  s.OverclockChoice = 3;
  save.Save(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice.reset();
  save.Save(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice = 9;  // outside the list: as nothing picked
  save.Save(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice = 6;
  save.Save(s);
  EXPECT_EQ(save.OverclockMhz(), "270");
  s.OverclockChoice = 0;
  s.GameName.clear();
  EXPECT_THROW(save.Save(s), OutputError);
  EXPECT_EQ(save.OverclockMhz(), "270");  // only a save that wrote its files counts
}

struct Refusal {
  const char* what;
  // A member pointer lets one test body spoil whichever text field the row is about.
  std::string GameSettings::*field;
  std::string bad;
  // The label and the rule joined by a space, as the test puts them together.
  std::string message;
};

void PrintTo(const Refusal& x, std::ostream* os) { *os << x.what; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

// The label each field is shown under, which the windows put before the rule.
std::string Label(Field field) {
  switch (field) {
    case Field::GameName:
      return "Game Name";
    case Field::DosBoxDir:
      return "DosBox Directory";
    case Field::GameDir:
      return "Game Directory";
    case Field::GameExe:
      return "Game Executable";
    default:
      // No row's message begins like this, so an error that reports the wrong kind of field fails
      // the comparison.
      return "another field";
  }
}

TEST_P(Refusals, NameTheFieldAndWriteNothing) {
  const auto& r = GetParam();
  ScratchDir dir;
  test::WriteFile("mapper.txt", "older\n");
  auto s = test::FullSettings();
  s.*r.field = r.bad;
  const auto e = SaveFailure<InvalidSettings>(s);
  ASSERT_TRUE(e);
  EXPECT_EQ(Label(e->field()) + " " + e->what(), r.message);
  EXPECT_EQ(test::Names(), std::set<std::string>{"mapper.txt"});
  EXPECT_EQ(ReadFile("mapper.txt"), "older\n");
}

std::vector<Refusal> RefusalCases() {
  struct Field {
    const char* label;
    std::string GameSettings::*field;
  };
  const Field fields[] = {{"Game Name", &GameSettings::GameName},
                          {"DosBox Directory", &GameSettings::DosBoxDir},
                          {"Game Directory", &GameSettings::GameDir},
                          {"Game Executable", &GameSettings::GameExe}};
  const std::pair<const char*, std::string> breaks[] = {
      {"LF", "\n"}, {"CR", "\r"}, {"NUL", std::string(1, '\0')}};
  std::vector<Refusal> cases;
  for (const auto& f : fields) {
    for (const auto& [what, bad] : breaks) {
      cases.push_back({what, f.field, "ok" + bad + "ok",
                       std::string(f.label) + " must not contain a line break or a NUL character"});
    }
  }
  cases.push_back({"Quote", &GameSettings::DosBoxDir, "ok\"ok",
                   "DosBox Directory must not contain a double quote character"});
  cases.push_back({"Quote", &GameSettings::GameDir, "ok\"ok",
                   "Game Directory must not contain a double quote character"});
  const std::string notAName =
      "Game Name must be a file name without \"/\" and not \".\" or \"..\": the launch script "
      "is saved beside dosbox.conf";
  for (const char* name : {"Doom/1", "../x", "/tmp/x", "keen/", ".", ".."}) {
    cases.push_back({"NotAName", &GameSettings::GameName, name, notAName});
  }
  for (const char* name : {"dosbox.conf", "DOSBOX.CONF", "DosBox.Conf"}) {
    cases.push_back({"Config", &GameSettings::GameName, name,
                     "Game Name must not be dosbox.conf: the launch script would replace that "
                     "file"});
  }
  // The names of a save's files in progress, which opening a folder passes over.
  for (const char* name : {".orvandel-Ab12Cd", ".orvandel-000000"}) {
    cases.push_back({"Temporary", &GameSettings::GameName, name,
                     "Game Name must not be a name like .orvandel-XXXXXX: the save writes its "
                     "files under such names"});
  }
  for (const char* name : {"mapper.txt", "Mapper.TXT"}) {
    cases.push_back({"Mapper", &GameSettings::GameName, name,
                     "Game Name must not be mapper.txt: the launch script would replace that "
                     "file"});
  }
  cases.push_back({"Absolute", &GameSettings::DosBoxDir, "/mnt/sd/dosbox",
                   "DosBox Directory must not start with \"/\": it is a folder on the SD card, "
                   "written relative to it, such as dosbox"});
  cases.push_back({"Absolute", &GameSettings::GameDir, "/games/keen",
                   "Game Directory must not start with \"/\": it is a folder in the DosBox "
                   "Directory, written relative to it, such as games/keen"});
  // Lines DOSBox's configuration reader skips, or takes as a section.
  for (const char* command : {"#KEEN4E", "  # notes", "%1", "\t%%x", "[game]", "\f[x"}) {
    cases.push_back({"GameLine", &GameSettings::GameExe, command,
                     "Game Executable must not start with \"#\", \"%\" or \"[\": DOSBox's "
                     "configuration reader skips a line that starts with \"#\" or \"%\" and "
                     "takes one that starts with \"[\" as a section"});
  }
  // DOSBox 0.74 aborts on a mount path over 238 bytes and stops on an [autoexec] over 4011.
  cases.push_back({"MountPathTooLong", &GameSettings::GameDir, std::string(224, 'k'),
                   "Game Directory makes the folder on the SD card 239 bytes long with the DosBox "
                   "Directory: DOSBox mounts a path of at most 238 bytes"});
  cases.push_back({"AutoexecTooLong", &GameSettings::GameExe, "K" + std::string(3971, ' ') + "X",
                   "Game Executable is too long: DOSBox 0.74 runs an [autoexec] of at most 4011 "
                   "bytes"});
  // Lines DOSBox 0.74's shell runs as its own command after "c:", none of which starts a game.
  for (const char* command :
       {":start", "@::x", "d:", "C:\\", "c: rem", "rem KEEN", "@echo off", "echo.", "CLS",
        "set X=1", "cd\\keen", "chdir ..", "mount d /x", "EXIT"}) {
    cases.push_back({"DosBoxCommand", &GameSettings::GameExe, command,
                     "Game Executable must start the game: DOSBox takes a label, a drive letter "
                     "and a colon, rem, echo, cls, set, cd, chdir, mount or exit as its own "
                     "command"});
  }
  return cases;
}

// The rows keep their default numbered names, because what repeats: "LF" occurs once for each of
// the four fields.
INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(RefusalCases()));

// The longest mount path and [autoexec] DOSBox 0.74 starts on are saved.
TEST(SaveGameConfig, SavesTheLongestFolderAndCommandDosBoxStartsOn) {
  ScratchDir dir;
  auto s = test::FullSettings();
  s.GameDir = std::string(223, 'k');  // /mnt/sd/dosbox/ and it: 238 bytes
  GameConfigSave().Save(s);
  EXPECT_NE(ReadFile("dosbox.conf").find("mount C \"/mnt/sd/dosbox/" + s.GameDir + "\"\n"),
            std::string::npos);
  s = test::FullSettings();
  // The mount line, c: and this line, each with its LF: 36 + 3 + 3972 bytes.
  s.GameExe = "K" + std::string(3969, ' ') + "X";
  GameConfigSave().Save(s);
  EXPECT_NE(ReadFile("dosbox.conf").find("\nc:\n" + s.GameExe), std::string::npos);
}

// Each limit one byte under, at and over: "/mnt/sd/dosbox/" and the Game Directory make the mount
// path; the mount line (36 bytes with keen), c: and the Game Executable, each with its LF, make
// the [autoexec].
struct LimitRow {
  const char* what;
  std::size_t gameDir;           // 0 keeps keen
  std::size_t gameExe;           // 0 keeps the full settings' command
  std::optional<Field> refused;  // none where the save is kept
};

void PrintTo(const LimitRow& x, std::ostream* os) { *os << x.what; }

class Limits : public ::testing::TestWithParam<LimitRow> {};

TEST_P(Limits, SaveUpToTheLimitAndRefuseOneByteOver) {
  const auto& r = GetParam();
  ScratchDir dir;
  auto s = test::FullSettings();
  if (r.gameDir) s.GameDir = std::string(r.gameDir, 'k');
  if (r.gameExe) s.GameExe = "K" + std::string(r.gameExe - 2, ' ') + "X";
  if (!r.refused) {
    GameConfigSave().Save(s);
    EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
    return;
  }
  const auto e = SaveFailure<InvalidSettings>(s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->field(), *r.refused);
  EXPECT_TRUE(test::Names().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Limits,
                         ::testing::Values(LimitRow{"MountPath237", 222, 0, std::nullopt},
                                           LimitRow{"MountPath238", 223, 0, std::nullopt},
                                           LimitRow{"MountPath239", 224, 0, Field::GameDir},
                                           LimitRow{"Autoexec4010", 0, 3970, std::nullopt},
                                           LimitRow{"Autoexec4011", 0, 3971, std::nullopt},
                                           LimitRow{"Autoexec4012", 0, 3972, Field::GameExe}));

TEST(SaveGameConfig, RefusesABindingWithALineBreak) {
  ScratchDir dir;
  auto s = test::FullSettings();
  s.Binding(PadButton::L1) = "key_a\nkey_b";
  const auto e = SaveFailure<InvalidSettings>(s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->field(), Field::Binding);
  EXPECT_EQ(e->pad(), PadButton::L1);
  EXPECT_STREQ(e->what(), "must not contain a line break or a NUL character");
  EXPECT_TRUE(test::Names().empty());
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. stat follows
// links, so for a link this is the mode of its target.
mode_t ModeOf(const char* name) {
  struct stat st;
  EXPECT_EQ(::stat(name, &st), 0);
  return st.st_mode & 07777;
}

TEST(SaveGameConfig, LeavesTheScriptExecutableAndKeepsWhatAReplacedFileHad) {
  ScratchDir dir;
  mode_t old = ::umask(022);
  test::WriteFile("keen.gpe", "old\n");
  ::chmod("keen.gpe", 0600);
  test::WriteFile("dosbox.conf", "old\n");
  ::chmod("dosbox.conf", 0640);
  GameConfigSave().Save(test::FreshSettings());
  EXPECT_EQ(ModeOf("keen.gpe"), 0700u);  // execute only where it could be read
  EXPECT_EQ(ModeOf("dosbox.conf"), 0640u);
  EXPECT_EQ(ModeOf("mapper.txt"), 0644u);
  ::umask(077);
  GameConfigSave().Save(test::FreshSettings("other.gpe"));
  EXPECT_EQ(ModeOf("other.gpe"), 0700u);
  ::umask(002);
  GameConfigSave().Save(test::FreshSettings("third.gpe"));
  EXPECT_EQ(ModeOf("third.gpe"), 0775u);
  ::umask(old);

  // Owner and group stay too, where the system lets a process give them away (root).
  if (::chown("dosbox.conf", 65534, 65534) == 0) {
    GameConfigSave().Save(test::FreshSettings());
    struct stat st;
    ASSERT_EQ(::stat("dosbox.conf", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }

  // A FIFO is never written, even with a reader waiting; it keeps its mode.
  ASSERT_EQ(::mkfifo("pipe", 0640), 0);
  ASSERT_EQ(::chmod("pipe", 0640), 0);
  int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  try {
    GameConfigSave().Save(test::FreshSettings("pipe"));
    ADD_FAILURE() << "a FIFO was written";
  } catch (const OutputError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(ModeOf("pipe"), 0640u);
}

// FAT and exFAT hold no permission bits and refuse to set them: the files are whole all the
// same, and the save goes on.
TEST(SaveGameConfig, SavesOntoAFileSystemThatCannotHoldModes) {
  for (int refusal : {EPERM, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(std::strerror(refusal));
    ScratchDir dir;
    test::WriteFile("dosbox.conf", "old\n");
    ::chmod("dosbox.conf", 0666);  // bits a new file would not get, so they are set
    const int status = test::RunInChild([refusal] {
      ::umask(022);
      if (!test::RefuseSystemCall(SYS_fchmod, refusal)) return 99;
      try {
        GameConfigSave().Save(test::FreshSettings());
      } catch (const OutputError& e) {
        return e.code();
      }
      return 0;
    });
    if (status == 99) GTEST_SKIP() << "this system cannot filter a process's system calls";
    EXPECT_EQ(status, 0);
    ExpectGolden("fresh");
    EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  }
}

TEST(SaveGameConfig, FollowsLinksToTheFilesTheyLeadToAndLeavesThemLinks) {
  ScratchDir dir;
  fs::create_directories("real/conf");
  test::WriteFile("real/keen.gpe", "old\n");
  ::chmod("real/keen.gpe", 0600);
  test::WriteFile("real/conf/dosbox.conf", "old\n");
  fs::create_symlink("real/keen.gpe", "keen.gpe");
  fs::create_symlink("conf/dosbox.conf", "real/dosbox.conf");  // a link to a link
  fs::create_symlink("real/dosbox.conf", "dosbox.conf");
  GameConfigSave().Save(test::FullSettings());
  const auto entries = test::Snapshot();
  EXPECT_EQ(entries,
            (std::map<std::string, std::string>{
                {"dosbox.conf", "link to real/dosbox.conf"},
                {"keen.gpe", "link to real/keen.gpe"},
                {"mapper.txt", "file " + Fixture("output/golden/full/mapper.txt")},
                {"real", entries.at("real")},
                {"real/conf", entries.at("real/conf")},
                {"real/conf/dosbox.conf", "file " + Fixture("output/golden/full/dosbox.conf")},
                {"real/dosbox.conf", "link to conf/dosbox.conf"},
                {"real/keen.gpe", "file " + Fixture("output/golden/full/keen.gpe")},
            }));
  EXPECT_EQ(ModeOf("real/keen.gpe"), 0700u);
}

// A save of one file in another process, stopped once its temporary file is written, until
// it is killed or let go on.
class StoppedSave {
 public:
  explicit StoppedSave(const std::string& name) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      int status = 1;
      try {
        TextOutputFile file;
        file.Open(name);
        file.Write(std::string(384, 'o'));
        char c = 'r';
        if (::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1) {
          file.Close();
          status = 0;
        }
      } catch (...) {
      }
      ::_exit(status);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c;
    if (::read(ready[0], &c, 1) != 1) throw std::runtime_error("the other save failed");
    ::close(ready[0]);
  }
  ~StoppedSave() {
    if (pid_ > 0) Kill();
  }
  StoppedSave(const StoppedSave&) = delete;
  StoppedSave& operator=(const StoppedSave&) = delete;

  // SIGKILL cannot be caught, so the child gets no chance to remove its temporary file. Waiting
  // afterwards makes sure it is gone before the test looks at the folder.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  // Lets it close its file; its exit status, 0 when that worked.
  int Finish() {
    const char c = 'g';
    // On failure pid_ stays set, so the destructor still kills the child.
    if (::write(go_, &c, 1) != 1) return -1;
    return Wait();
  }

 private:
  int Wait() {
    int status = 0;
    // A signal can interrupt waitpid, which then has to be called again.
    while (::waitpid(pid_, &status, 0) < 0) {
    }
    // The id may be reused once the child has been waited for, so the destructor must not signal
    // it again.
    pid_ = -1;
    ::close(go_);
    // A child ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    // That cannot be mistaken for the 0 of a finished save.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid_ = -1;
  // The writing end that lets the child go on; owned here and closed by Wait.
  int go_ = -1;
};

// A save in a traced child, killed as it enters its callth system call; false when it ended on
// its own before that.
bool KilledAtCall(int call) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
    ::raise(SIGSTOP);
    try {
      GameConfigSave().Save(test::FullSettings());
    } catch (...) {
      ::_exit(121);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool entering = true;
  int calls = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0 || ::waitpid(pid, &status, 0) < 0 ||
        WIFEXITED(status) || WIFSIGNALED(status)) {
      break;
    }
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    if (entering && ++calls == call) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return true;
    }
    entering = !entering;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return false;
}

// Killed at any point, the save leaves each file whole, old or new, and the next save removes
// what it left.
TEST(SaveGameConfig, KilledAtAnySystemCallLeavesEachFileOldOrNewAndTheNextSaveCleansUp) {
  const std::map<std::string, std::string> earlier{{"dosbox.conf", "an earlier configuration\n"},
                                                   {"keen.gpe", "#! /bin/sh\necho earlier\n"},
                                                   {"mapper.txt", "key_a \"key 97\"\n"}};
  int call = 1;
  for (bool killed = true; killed; ++call) {
    ScratchDir dir(test::MemoryBacked());
    for (const auto& [name, bytes] : earlier) test::WriteFile(name, bytes);
    killed = KilledAtCall(call);
    for (const auto& [name, bytes] : earlier) {
      const std::string now = ReadFile(name);
      EXPECT_TRUE(now == bytes || now == Fixture("output/golden/full/" + name))
          << name << " after a kill at call " << call << ": " << now;
    }
    for (const auto& name : test::Names()) {
      EXPECT_TRUE(earlier.count(name) || name.starts_with(".orvandel-")) << name;
    }
    GameConfigSave().Save(test::FullSettings());
    EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
    ExpectGolden("full");
    if (HasFailure()) break;
  }
  EXPECT_GT(call, 20);  // the save was killed at each of its calls, not at the first only
}

// The temporary files of saves in the current folder.
std::set<std::string> Leftovers() {
  std::set<std::string> found;
  for (const auto& name : test::Names()) {
    if (name.starts_with(".orvandel-")) found.insert(name);
  }
  return found;
}

TEST(SaveGameConfig, RemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
  ScratchDir dir;
  // Near the naming, or of it but no regular file: none of them is a save's leftover.
  for (const char* name : {".orvandel-abcde", ".orvandel-abcdefg", ".orvandel-ab.def",
                           "orvandel-abcdef", ".orvandel-"}) {
    test::WriteFile(name, "kept\n");
  }
  fs::create_directory(".orvandel-dir001");
  test::WriteFile(".orvandel-dir001/inside", "kept\n");
  test::WriteFile("linked", "kept\n");
  fs::create_symlink("linked", ".orvandel-link01");
  ASSERT_EQ(::mkfifo(".orvandel-fifo01", 0644), 0);
  const auto kept = test::Snapshot();

  StoppedSave("keen.gpe").Kill();
  test::WriteFile(".orvandel-Stale9", "left by a save killed long ago\n");
  ASSERT_EQ(test::Snapshot().size(), kept.size() + 2);

  GameConfigSave().Save(test::FreshSettings());
  auto expected = kept;
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    expected[name] = "file " + Fixture(std::string("output/golden/fresh/") + name);
  }
  EXPECT_EQ(test::Snapshot(), expected);
}

TEST(SaveGameConfig, LeavesTheTemporaryFileOfASaveStillRunning) {
  ScratchDir dir;
  StoppedSave other("other.gpe");
  GameConfigSave().Save(test::FreshSettings());
  const auto names = test::Names();
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(Leftovers().size(), 1u);
  EXPECT_EQ(other.Finish(), 0);
  EXPECT_EQ(ReadFile("other.gpe"), std::string(384, 'o'));
  EXPECT_EQ(test::Names(),
            (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt", "other.gpe"}));
}

// Leftovers are looked for at a folder's first save in a run, and again while another save was
// found at work there; a run that found the folder clean does not look again.
TEST(SaveGameConfig, CleansAFolderAtItsFirstSaveInARunAndAfterFindingAnotherSaveAtWork) {
  ScratchDir dir;
  GameConfigSave save;
  {
    StoppedSave other("other.gpe");
    save.Save(test::FreshSettings());
    ASSERT_EQ(Leftovers().size(), 1u);  // still held
  }                                     // killed
  save.Save(test::FreshSettings());
  EXPECT_TRUE(Leftovers().empty());

  StoppedSave("other.gpe").Kill();
  save.Save(test::FreshSettings());
  EXPECT_EQ(Leftovers().size(), 1u);  // this run had found the folder clean
  GameConfigSave().Save(test::FreshSettings());
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(test::Names(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
}

// The first save after an opening takes the leftovers from the opening's listing, without
// listing the folder again, while nothing there has changed since; a folder changed after
// that listing is listed again, so that a save killed meanwhile is cleaned up all the same.
TEST(SaveGameConfig, TakesLeftoversFromTheOpeningsListingWhileTheFolderIsUnchanged) {
  ScratchDir dir;
  for (int i = 0; i < 300; ++i) test::WriteFile("LEVEL" + std::to_string(i) + ".DAT", "");
  StoppedSave("keen.gpe").Kill();
  const std::set<std::string> killed = Leftovers();
  ASSERT_EQ(killed.size(), 1u);
  // As between an opening and a save: the clock past the folder's last change.
  for (;;) {
    struct stat folder;
    timespec now;
    ASSERT_EQ(::stat(".", &folder), 0);
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME_COARSE, &now), 0);
    if (now.tv_sec > folder.st_ctim.tv_sec ||
        (now.tv_sec == folder.st_ctim.tv_sec && now.tv_nsec > folder.st_ctim.tv_nsec)) {
      break;
    }
    ::usleep(1000);
  }
  LoadedGameConfig opened = LoadGameConfig("");
  // A listing of the folder fails from here on: only the opening's can find the leftover.
  const int status = test::RunInChild([&] {
    if (!test::RefuseSystemCall(SYS_getdents64, EIO)) return 99;
    GameConfigSave save;
    save.Listed(opened.temporaries);
    save.Save(test::FreshSettings());
    struct stat st;
    return ::lstat(killed.begin()->c_str(), &st) != 0 && errno == ENOENT ? 0 : 1;
  });
  if (status == 99) GTEST_SKIP() << "system calls cannot be filtered here";
  EXPECT_EQ(status, 0);

  opened = LoadGameConfig("");
  StoppedSave("other.gpe").Kill();
  ASSERT_EQ(Leftovers().size(), 1u);
  GameConfigSave save;
  save.Listed(opened.temporaries);
  save.Save(test::FreshSettings());
  EXPECT_TRUE(Leftovers().empty());
}

// Each save clears the folder while the other may be making its temporary file.
TEST(SaveGameConfig, TwoSavesAtOnceInOneFolderBothSucceed) {
  ScratchDir dir(test::MemoryBacked());
  const auto saves = [](const char* name) {
    return [name] {
      for (int i = 0; i < 300; ++i) {
        try {
          GameConfigSave().Save(test::FreshSettings(name));
        } catch (const OutputError& e) {
          std::fprintf(stderr, "save %d of %s: %s\n", i, name, e.Explanation().c_str());
          return 1;
        }
      }
      return 0;
    };
  };
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) ::_exit(saves("other.gpe")());
  EXPECT_EQ(saves("keen.gpe")(), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(test::Names(),
            (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt", "other.gpe"}));
}

// The launch script run by real shells, with the card and the menu moved into a scratch tree
// and a dosbox that records how it was called.
class ScriptRun : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(ScriptRun, ReachesTheGameDirectoryUnderEveryShell) {
  const auto& [dosboxDir, gameDir] = GetParam();
  test::NeedPrograms({"dash", "busybox"});
  if (IsSkipped() || HasFatalFailure()) return;
  for (const std::string shell : {"dash", "busybox sh"}) {
    SCOPED_TRACE(shell);
    ScratchDir dir;
    const std::string top = dir.path().string();
    const fs::path root = dir.path() / "sd" / dosboxDir;
    const fs::path game = root / gameDir;
    fs::create_directories(game);
    fs::create_directories(dir.path() / "gp2x");
    test::WriteFile(root / "dosbox", "#!/bin/sh\n{ printf '%s\\n' \"$@\"; pwd; } > \"$RUNLOG\"\n");
    test::WriteFile(dir.path() / "gp2x/gp2xmenu", "#!/bin/sh\necho menu >> \"$RUNLOG\"\n");
    fs::permissions(root / "dosbox", fs::perms::owner_all);
    fs::permissions(dir.path() / "gp2x/gp2xmenu", fs::perms::owner_all);

    auto s = test::FreshSettings("run.gpe");
    s.DosBoxDir = dosboxDir;
    s.GameDir = gameDir;
    GameConfigSave().Save(s);
    test::WriteFile("moved.gpe", test::OnScratchCard(ReadFile("run.gpe"), dir.path()));
    const std::string command = "cd / && RUNLOG='" + top + "/log' " + shell + " '" + top +
                                "/moved.gpe' >/dev/null 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::istringstream log(ReadFile(dir.path() / "log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << ReadFile(dir.path() / "log");
    EXPECT_EQ(lines[0], "-conf");
    EXPECT_EQ(lines[1], top + "/sd/" + dosboxDir + "/" + gameDir + "/dosbox.conf");
    EXPECT_TRUE(fs::equivalent(lines[2], game)) << lines[2];
    EXPECT_EQ(lines[3], "menu");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directories, ScriptRun,
    ::testing::Values(std::pair<std::string, std::string>{"dosbox", "games/keen"},
                      std::pair<std::string, std::string>{"My Games", "Space Quest"},
                      std::pair<std::string, std::string>{"it's", "o'neil"},
                      std::pair<std::string, std::string>{"$HOME", "$(id)"},
                      std::pair<std::string, std::string>{"a;b", "c&d"},
                      std::pair<std::string, std::string>{"`id`", "x`touch y`"},
                      std::pair<std::string, std::string>{"*", "?[a]\\b"},
                      std::pair<std::string, std::string>{"100%", "d\xc3\xa9j\xc3\xa0 vu"},
                      std::pair<std::string, std::string>{"dosbox", ""}),
    [](const auto& instance) { return "Row" + std::to_string(instance.index); });

}  // namespace
}  // namespace orvandel
