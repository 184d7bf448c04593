// SPDX-License-Identifier: GPL-3.0-or-later
// The runner, with small shell programs standing in for DOSBox through ORVANDEL_DOSBOX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"
#include "trial/GameTry.h"
#include "trial/TryErrors.h"
#include "trial/TryFixtures.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Waits for a go file, so that a test decides when DOSBox ends.
constexpr const char* kWaitForGo = "while [ ! -e \"$REC/go\" ]; do sleep 0.02; done\n";

// Runs tries of a game through GameTry with shell stubs as DOSBox, and checks the outcome, its
// message and what stays on disk. Runner builds a scratch tree with folders for the save,
// temporary files, records and programs, and points the environment at it. A test typically puts
// its stub in place, calls Start, and takes the outcome through Wait or Collect. Stubs report back
// through files under $REC, and some wait there for a file that the test creates. The
// parameterized suites derive from Runner and run one test body over a table of rows.
class Runner : public testing::Test {
 protected:
  void SetUp() override {
    // Resolves links in the temporary path, so that what a stub prints with pwd can match save_
    // byte for byte.
    root_ = fs::canonical(scratch_.path());
    // The space in "my games" makes every path to the save folder depend on correct quoting, in
    // the mount line as well as in the start.
    save_ = root_ / "my games" / "keen";
    tmp_ = root_ / "tmp";
    rec_ = root_ / "rec";
    for (const auto& dir : {save_, tmp_, rec_, root_ / "bin"}) fs::create_directories(dir);
    WriteFile(save_ / "KEEN4E.EXE", "MZ");
    // The scratch bin folder comes first on PATH, so a stub there wins over an installed program
    // of the same name; /usr/bin and /bin stay for the sleep, sed and stat that stubs call.
    env_ = std::make_unique<test::EnvironmentGuard>(
        test::Variables{{"TMPDIR", tmp_.string()},
                        {"REC", rec_.string()},
                        {"PATH", (root_ / "bin").string() + ":/usr/bin:/bin"},
                        {"ORVANDEL_DOSBOX", (root_ / "dosbox").string()}});
  }

  // Call it before Start: SetUp points ORVANDEL_DOSBOX at this path but puts no program there.
  void UseDosBox(const std::string& body) { test::WriteProgram(root_ / "dosbox", body); }
  // symlink_status does not follow links, so a dangling link left behind still counts as existing.
  bool Exists(const fs::path& path) const { return fs::exists(fs::symlink_status(path)); }

  GameSettings settings_ = test::FullSettings();
  test::ScratchDir scratch_;
  fs::path root_, save_, tmp_, rec_;
  // Declared after scratch_ and so destroyed before it, while the folders its variables name are
  // still there.
  std::unique_ptr<test::EnvironmentGuard> env_;
};

struct Naming {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* what;
  const char* variable;  // ORVANDEL_DOSBOX; nullptr: unset
  const char* program;   // where the stub lies, below the scratch folder
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name instead of
// the raw bytes of the struct.
void PrintTo(const Naming& x, std::ostream* os) { *os << x.what; }

class DosBoxNamed : public Runner, public testing::WithParamInterface<Naming> {};

TEST_P(DosBoxNamed, RunsOnTheTryFilesInTheSaveFolderAndTheFolderGoes) {
  const Naming& row = GetParam();
  const fs::path program = root_ / row.program;
  test::WriteProgram(
      program,
      "{ pwd; printf '%s\\n' \"$0\" \"$@\"; stat -c %a \"${2%/*}\"; } > \"$REC/args\"\n"
      "sed -n '5p;48p' \"$2\" > \"$REC/places\"\n");
  // Overrides the fixture's ORVANDEL_DOSBOX for this row; with nullopt the stub has to be found as
  // dosbox on PATH.
  test::EnvironmentGuard env(
      {{"ORVANDEL_DOSBOX",
        row.variable ? std::optional<std::string>(row.variable) : std::nullopt}});
  GameTry game;
  game.Start(settings_, save_.string());
  // Taken before Wait, because the path is still needed to check that the folder has gone.
  const fs::path folder = game.Folder();
  EXPECT_TRUE(game.Running());
  EXPECT_EQ(folder.parent_path(), tmp_);
  EXPECT_TRUE(folder.filename().string().starts_with("orvandel-try-")) << folder;

  const TryOutcome outcome = game.Wait();
  EXPECT_TRUE(outcome.ok) << outcome.message;
  EXPECT_EQ(outcome.message, "");
  // In the first row "./bin/../dosbox-here" must arrive as the absolute root_/dosbox-here, even
  // though the stub runs in save_. The closing 700 is the folder's mode: open to its owner alone.
  EXPECT_EQ(ReadFile(rec_ / "args"), save_.string() + "\n" + program.string() + "\n-conf\n" +
                                         folder.string() + "/dosbox.conf\n700\n");
  EXPECT_EQ(ReadFile(rec_ / "places"),
            "mapperfile=" + folder.string() + "/mapper.txt\nmount C \"" + save_.string() + "\"\n");
  EXPECT_FALSE(game.Running());
  EXPECT_EQ(game.Descriptor(), -1);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(test::Names(tmp_).empty());
  // The save folder holds the game and nothing more, so no try file was left beside it.
  EXPECT_EQ(test::Names(save_), std::set<std::string>{"KEEN4E.EXE"});
}

const Naming kNamings[] = {
    {"VariableGivesAPath", "./bin/../dosbox-here", "dosbox-here"},
    {"VariableGivesANameOnPath", "my-dosbox", "bin/my-dosbox"},
    {"DosBoxOnPath", nullptr, "bin/dosbox"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DosBoxNamed, testing::ValuesIn(kNamings),
                         [](const auto& instance) { return std::string(instance.param.what); });

// Without TMPDIR the folder goes into the session's runtime folder, in memory, where the
// durable writing of the files costs no flush to disk.
TEST_F(Runner, WithoutTmpdirTheFolderIsInTheRuntimeFolder) {
  UseDosBox("exit 0\n");
  const fs::path run = root_ / "run";
  fs::create_directory(run);
  // Both variables are set here, so that the TMPDIR from SetUp and the session's real runtime
  // folder have no say.
  test::EnvironmentGuard env({{"TMPDIR", std::nullopt}, {"XDG_RUNTIME_DIR", run.string()}});
  GameTry game;
  game.Start(settings_, save_.string());
  EXPECT_EQ(fs::path(game.Folder()).parent_path(), run);
  EXPECT_TRUE(game.Wait().ok);
  EXPECT_TRUE(test::Names(run).empty());
}

struct UncarriedBase {
  const char* what;
  const char* bytes;  // in the base folder's name
};

void PrintTo(const UncarriedBase& x, std::ostream* os) { *os << x.what; }

// Copied as it is, the first row's line break would end the setting and start an [autoexec]
// section with a mount of its own. The byte rows take the edges of the control range: 01 and 1F,
// and 7F on its own above the printable characters.
const UncarriedBase kUncarriedBases[] = {
    {"LineBreak", "\n[autoexec]\nmount d .\n"},
    {"DoubleQuote", "\""},
    {"Percent", "%"},
    {"Byte01", "\x01"},
    {"Tab", "\t"},
    {"Byte1F", "\x1f"},
    {"Byte7F", "\x7f"},
};

// A base folder whose path the try's dosbox.conf cannot carry as it is is passed over.
class BaseFolders : public Runner, public testing::WithParamInterface<UncarriedBase> {};

TEST_P(BaseFolders, WithABreakQuotePercentOrControlByteArePassedOver) {
  UseDosBox("exit 0\n");
  // The bytes stand between "base" and "x", so a look at only the first or last character of the
  // name would miss them.
  const fs::path bad = root_ / (std::string("base") + GetParam().bytes + "x");
  const fs::path run = root_ / "run";
  fs::create_directory(bad);
  fs::create_directory(run);
  // A usable TMPDIR is preferred, as the tests with tmp_ show, so a folder in run means that bad
  // was passed over.
  test::EnvironmentGuard env({{"TMPDIR", bad.string()}, {"XDG_RUNTIME_DIR", run.string()}});
  GameTry game;
  game.Start(settings_, save_.string());
  EXPECT_EQ(fs::path(game.Folder()).parent_path(), run);
  EXPECT_TRUE(game.Wait().ok);
  EXPECT_TRUE(test::Names(bad).empty());
  EXPECT_TRUE(test::Names(run).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, BaseFolders, testing::ValuesIn(kUncarriedBases),
                         [](const auto& instance) { return std::string(instance.param.what); });

// A DOSBox whose child keeps its output open has still ended.
TEST_F(Runner, ATryEndsWhenDosBoxEndsThoughItsChildHoldsTheOutput) {
  // The background sleep inherits the stub's output and holds it open for a minute after exit 4. A
  // runner that waited for the end of the output would miss the ten-second limit below.
  UseDosBox("echo started\nsleep 60 &\necho $! > \"$REC/child\"\nexit 4\n");
  GameTry game;
  game.Start(settings_, save_.string());
  const fs::path folder = game.Folder();
  std::optional<TryOutcome> outcome;
  EXPECT_TRUE(test::Eventually([&] { return (outcome = game.Collect()).has_value(); },
                               std::chrono::seconds(10)));
  // Ends the leftover sleep before the assertion below can leave the test.
  if (Exists(rec_ / "child")) ::kill(std::stoi(ReadFile(rec_ / "child")), SIGKILL);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message, "DOSBox ended with exit code 4. Its last lines of output:\nstarted");
  EXPECT_FALSE(Exists(folder));
}

// The folder is the try's own: what DOSBox leaves in it goes with it, and a link in it is
// removed, not followed.
TEST_F(Runner, WhatDosBoxWritesIntoTheTryFolderGoesWithIt) {
  fs::create_directory(rec_ / "keep");
  WriteFile(rec_ / "keep" / "mine.txt", "mine\n");
  // One link lies at the top of the try folder and one in a subfolder, both pointing at keep. A
  // removal that followed either would take mine.txt with it.
  UseDosBox(
      "d=\"${2%/*}\"\nmkdir -p \"$d/sub/deeper\"\necho x > \"$d/sub/deeper/file\"\n"
      "echo y > \"$d/.hidden\"\nln -s \"$REC/keep\" \"$d/link\"\n"
      "ln -s \"$REC/keep\" \"$d/sub/link\"\nexit 0\n");
  GameTry game;
  game.Start(settings_, save_.string());
  const fs::path folder = game.Folder();
  EXPECT_TRUE(game.Wait().ok);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(test::Names(tmp_).empty());
  EXPECT_EQ(ReadFile(rec_ / "keep" / "mine.txt"), "mine\n");
}

// One stub body and the exact outcome it must give; message is empty for a success, even when the
// stub printed something.
struct Ending {
  const char* what;
  const char* body;
  bool ok;
  std::string message;
};

void PrintTo(const Ending& x, std::ostream* os) { *os << x.what; }

class Endings : public Runner, public testing::WithParamInterface<Ending> {};

TEST_P(Endings, GiveOneMessageWithDosBoxsLastLinesAndTheFolderGoes) {
  const Ending& row = GetParam();
  UseDosBox(row.body);
  GameTry game;
  game.Start(settings_, save_.string());
  const fs::path folder = game.Folder();
  const TryOutcome outcome = game.Wait();
  EXPECT_EQ(outcome.ok, row.ok);
  EXPECT_EQ(outcome.message, row.message);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(test::Names(tmp_).empty());
}

const Ending kEndings[] = {
    {"Success", "echo fine\nexit 0\n", true, ""},
    {"FailureWithOutput",
     "i=1; while [ $i -le 15 ]; do echo \"line $i\"; i=$((i + 1)); done\n"
     "printf 'to stderr\\r\\n\\n' >&2\nexit 3\n",
     false,
     "DOSBox ended with exit code 3. Its last lines of output:\nline 7\nline 8\nline 9\nline "
     "10\nline 11\nline 12\nline 13\nline 14\nline 15\nto stderr"},
    {"FailureInSilence", "exit 1\n", false, "DOSBox ended with exit code 1; it printed nothing"},
    // The last 4096 bytes at least are kept, in twice that room: a line whose start went is
    // left out, and one that starts where the kept bytes start is whole.
    {"TwiceTheTailLessOne", "printf '%8185s\\nlast\\n' '' | tr ' ' n\nexit 3\n", false,
     "DOSBox ended with exit code 3. Its last lines of output:\n" + std::string(8185, 'n') +
         "\nlast"},
    {"TwiceTheTail", "printf '%8186s\\nlast\\n' '' | tr ' ' n\nexit 3\n", false,
     "DOSBox ended with exit code 3. Its last lines of output:\nlast"},
    {"TailStartingALine",
     "printf '%8191s\\n' '' | tr ' ' n\nprintf '%4095s\\n' '' | tr ' ' b\nexit 3\n", false,
     "DOSBox ended with exit code 3. Its last lines of output:\n" + std::string(4095, 'b')},
    // Ten lines are kept: one under, at and over.
    {"NineLines", "i=1; while [ $i -le 9 ]; do echo \"line $i\"; i=$((i + 1)); done\nexit 3\n",
     false,
     "DOSBox ended with exit code 3. Its last lines of output:\nline 1\nline 2\nline 3\nline "
     "4\nline 5\nline 6\nline 7\nline 8\nline 9"},
    {"TenLines", "i=1; while [ $i -le 10 ]; do echo \"line $i\"; i=$((i + 1)); done\nexit 3\n",
     false,
     "DOSBox ended with exit code 3. Its last lines of output:\nline 1\nline 2\nline 3\nline "
     "4\nline 5\nline 6\nline 7\nline 8\nline 9\nline 10"},
    {"ElevenLines", "i=1; while [ $i -le 11 ]; do echo \"line $i\"; i=$((i + 1)); done\nexit 3\n",
     false,
     "DOSBox ended with exit code 3. Its last lines of output:\nline 2\nline 3\nline 4\nline "
     "5\nline 6\nline 7\nline 8\nline 9\nline 10\nline 11"},
    {"FailureAfterMuchOutput",
     "i=0; while [ $i -lt 3000 ]; do echo \"noise $i\"; i=$((i + 1)); done\nexit 2\n", false,
     "DOSBox ended with exit code 2. Its last lines of output:\nnoise 2990\nnoise 2991\nnoise "
     "2992\nnoise 2993\nnoise 2994\nnoise 2995\nnoise 2996\nnoise 2997\nnoise 2998\nnoise 2999"},
    {"Crash", "echo about to crash\nkill -SEGV $$\n", false,
     "DOSBox was ended by signal 11 (Segmentation fault). Its last lines of output:\nabout to "
     "crash"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Endings, testing::ValuesIn(kEndings),
                         [](const auto& instance) { return std::string(instance.param.what); });

TEST_F(Runner, DosBoxKilledWithSigkillIsAFailureAndTheFolderGoes) {
  // exec lets sleep take over the shell's process, so the pid written before it is the one that
  // the runner started.
  UseDosBox("echo $$ > \"$REC/pid\"\nexec sleep 60\n");
  GameTry game;
  game.Start(settings_, save_.string());
  const fs::path folder = game.Folder();
  // The shell creates the file before echo fills it, so the closing newline is what shows that the
  // whole pid is there.
  ASSERT_TRUE(test::Eventually(
      [&] { return Exists(rec_ / "pid") && ReadFile(rec_ / "pid").ends_with("\n"); }));
  ASSERT_EQ(::kill(std::stoi(ReadFile(rec_ / "pid")), SIGKILL), 0);
  const TryOutcome outcome = game.Wait();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "DOSBox was ended by signal 9 (Killed); it printed nothing");
  EXPECT_FALSE(Exists(folder));
}

TEST_F(Runner, AStartThatFailsIsAnErrorAndTheFolderGoes) {
  // Both files exist and are executable, so each fails when it is executed, not when it is looked
  // up. The second reason is about the missing shell, though the message names the dosbox file.
  // The first literal is split because \x7fE would be read as one longer hex escape.
  const std::pair<const char*, const char*> programs[] = {
      {"\x7f"
       "ELF not really\n",
       "Exec format error"},
      {"#!/no/such/shell\n", "No such file or directory"},
  };
  for (const auto& [bytes, reason] : programs) {
    WriteFile(root_ / "dosbox", bytes);
    fs::permissions(root_ / "dosbox", fs::perms::owner_all);
    GameTry game;
    // Start does not throw for these; the failure comes as an outcome from Wait, like that of a
    // DOSBox that ran.
    game.Start(settings_, save_.string());
    const fs::path folder = game.Folder();
    const TryOutcome outcome = game.Wait();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              "DOSBox could not be started: " + (root_ / "dosbox").string() + ": " + reason);
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(test::Names(tmp_).empty());
  }
}

// The window watches the descriptor and collects without blocking; a second try is refused
// while the first runs, and taken once it has ended.
TEST_F(Runner, OneTryAtATimeCollectedWithoutBlocking) {
  UseDosBox(kWaitForGo);
  GameTry game;
  const int fd = game.Start(settings_, save_.string());
  EXPECT_EQ(fd, game.Descriptor());
  // The stub is waiting for go, so Collect has to come back empty at once and the descriptor has
  // to stay quiet for the 100 ms below.
  EXPECT_EQ(game.Collect(), std::nullopt);
  pollfd watched{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&watched, 1, 100), 0);
  try {
    game.Start(settings_, save_.string());
    ADD_FAILURE() << "a second try started";
  } catch (const TryRefused& e) {
    EXPECT_STREQ(e.what(), "A try of the game is running already: close DOSBox first");
  }
  EXPECT_TRUE(game.Running());
  // The refused start must leave no second folder behind.
  EXPECT_EQ(test::Names(tmp_).size(), 1u);

  WriteFile(rec_ / "go", "");
  std::optional<TryOutcome> outcome;
  ASSERT_TRUE(test::Eventually([&] {
    // Collect is called only after poll reports fd readable, so the test passes only if the
    // descriptor itself announces the end.
    pollfd readable{fd, POLLIN, 0};
    return ::poll(&readable, 1, 0) == 1 && (outcome = game.Collect());
  }));
  EXPECT_TRUE(outcome->ok) << outcome->message;
  EXPECT_FALSE(game.Running());
  // The go file is still there, so this stub ends without waiting.
  game.Start(settings_, save_.string());
  EXPECT_TRUE(game.Wait().ok);
}

// A child stands in for the program: it starts a try and is gone while DOSBox runs, either
// closed (the try forgotten, the program ended) or killed with its whole process group as a
// closed terminal would.
class ProgramGone : public Runner, public testing::WithParamInterface<bool> {};

TEST_P(ProgramGone, DosBoxOutlivesTheProgramAndItsFolderStillGoes) {
  const bool killed = GetParam();
  // done appears only after go, so it proves that the stub went on after the program was gone; its
  // content shows the working directory.
  UseDosBox(std::string(kWaitForGo) + "pwd > \"$REC/done\"\n");
  // The child moves into a process group of its own, so the SIGHUP sent to group 0 hits that group
  // and not the test. The watchdog ends a child that hangs after 20 seconds.
  const int status = test::RunInChild(
      [&] {
        ::setpgid(0, 0);
        {
          GameTry game;
          game.Start(settings_, save_.string());
          // Written before the kill, because the file is how the parent learns the folder's path.
          WriteFile(rec_ / "folder", game.Folder());
          if (killed) ::kill(0, SIGHUP);
        }
        // Reached only in the closed case, after the inner block has destroyed game while the stub
        // still waits.
        return 0;
      },
      false, 20);
  EXPECT_EQ(status, killed ? 128 + SIGHUP : 0);
  const fs::path folder = ReadFile(rec_ / "folder");
  // go does not exist yet, so the stub is still waiting: its folder must be there and done must
  // not.
  EXPECT_TRUE(Exists(folder));
  EXPECT_FALSE(Exists(rec_ / "done"));
  WriteFile(rec_ / "go", "");
  // The stub is no child of this process, so the test can only poll for its traces.
  EXPECT_TRUE(test::Eventually([&] { return Exists(rec_ / "done") && !Exists(folder); }));
  EXPECT_EQ(ReadFile(rec_ / "done"), save_.string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(ClosedOrKilled, ProgramGone, testing::Bool(),
                         [](const auto& instance) { return instance.param ? "Killed" : "Closed"; });

// A folder whose try ended without removing it (its watcher was killed) goes at the next
// start; one still in use stays, and so does what is not a try's.
TEST_F(Runner, StaleFoldersGoAtTheNextStartAndFoldersInUseStay) {
  // One script serves both tries: the first finds wait, removes it and blocks until go; the next
  // finds no wait and exits at once.
  UseDosBox("[ -e \"$REC/wait\" ] || exit 0\nrm \"$REC/wait\"\n" + std::string(kWaitForGo));
  // The suffix stale1 is six letters and digits, with no try behind it. The names in others differ
  // from that form: twelve, three or seven characters, or six with an underscore and an
  // exclamation mark.
  fs::create_directories(tmp_ / "orvandel-try-stale1");
  WriteFile(tmp_ / "orvandel-try-stale1" / "dosbox.conf", "left\n");
  fs::create_directories(tmp_ / "someone-else");
  // Names that a try never makes, though they start alike.
  const std::set<std::string> others = {"someone-else", "orvandel-try-results-2024",
                                        "orvandel-try-abc", "orvandel-try-abcdefg",
                                        "orvandel-try-ab_cd!"};
  for (const auto& name : others) {
    fs::create_directories(tmp_ / name / "sub");
    WriteFile(tmp_ / name / "sub" / "report.txt", "kept\n");
  }
  WriteFile(rec_ / "wait", "");
  GameTry running;
  running.Start(settings_, save_.string());
  // Once wait is gone the first stub has passed its check, so next cannot take the file in its
  // place and block.
  ASSERT_TRUE(test::Eventually([&] { return !Exists(rec_ / "wait"); }));

  GameTry next;
  next.Start(settings_, save_.string());
  EXPECT_TRUE(next.Wait().ok);
  std::set<std::string> expected = others;
  // Of the try folders only the one in use may remain: stale1 has gone, and so has the folder of
  // next, which has ended.
  expected.insert(fs::path(running.Folder()).filename());
  EXPECT_EQ(test::Names(tmp_), expected);
  WriteFile(rec_ / "go", "");
  EXPECT_TRUE(running.Wait().ok);
  EXPECT_EQ(test::Names(tmp_), others);
  for (const auto& name : others) EXPECT_EQ(ReadFile(tmp_ / name / "sub" / "report.txt"), "kept\n");
}

}  // namespace
}  // namespace orvandel
