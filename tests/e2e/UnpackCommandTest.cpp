// SPDX-License-Identifier: GPL-3.0-or-later
// "orvandel --unpack ARCHIVE FOLDER" run as a script runs it: its exit status and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// These tests start the built program as a child process and compare its exit status and logged
// messages with exact text. Archives come from a Python helper, and the runs happen inside a
// scratch directory that serves as the current one, so short relative names work. HOME is set for
// the runs, because the success message shortens a path below it to "~". The first test goes
// through a table whose rows build on one another; the second compares a run at a terminal with a
// run into a file.
struct CommandRun {
  int status;
  std::string err;
};

// The program is started from the current directory, so relative arguments resolve there. Its
// output goes to unpack.log, which is read back as err and compared in full, so one extra line
// would fail a test.
CommandRun RunCommand(const std::vector<std::string>& arguments, const fs::path& home) {
  std::vector<std::string> argv{ORVANDEL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const fs::path log = fs::current_path() / "unpack.log";
  const int status = test::RunProgram(argv, fs::current_path(), {{"HOME", home.string()}}, log);
  return {status, ReadFile(log)};
}

void MakeArchive(const char* format, const fs::path& out, const std::vector<std::string>& entries) {
  // ORVANDEL_TEST_SOURCE_DIR must be a string literal, since it is joined to the script's path at
  // compile time.
  std::vector<std::string> argv{"python3", ORVANDEL_TEST_SOURCE_DIR "/unpack/make_archive.py",
                                format, fs::absolute(out).string()};
  argv.insert(argv.end(), entries.begin(), entries.end());
  // ASSERT_EQ leaves by a plain return, which is why this helper returns void; zip.log becomes the
  // failure text.
  ASSERT_EQ(test::RunProgram(argv, fs::current_path(), {}, "zip.log"), 0) << ReadFile("zip.log");
}

TEST(UnpackCommand, ExitStatusAndMessages) {
  const test::ScratchDir dir;
  const fs::path home = dir.path() / "home";
  fs::create_directory(home);
  // An entry ending in a slash is a folder and is left out of the count: 7 + 2 + 1500 bytes in
  // three files is 1509, shown as 1.5 kB.
  MakeArchive("zip", "keen4.zip",
              {"keen4/KEEN4E.EXE=MZ keen", "keen4/INSTALL.EXE=MZ", "keen4/GAMEDATA/",
               "keen4/GAMEDATA/LEVEL1.CK4=" + std::string(1500, 'l')});
  // Of several programs, the one named as the archive is.
  MakeArchive("tar.gz", "ck1.tar.gz", {"GO.BAT=x", "CK1.EXE=MZ", "README.COM=x"});
  // Order matters: the third row is refused because the first has filled the same folder. That
  // refusal spells the path out in full, while the success message writes it with "~".
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {{"--unpack", "keen4.zip", (home / "gp2x/keen4").string()},
       0,
       "orvandel: Unpacked 3 files (1.5 kB) into ~/gp2x/keen4; its program is KEEN4E.EXE.\n"},
      {{"--unpack", "ck1.tar.gz", "unpacked"},
       0,
       "orvandel: Unpacked 3 files (4 bytes) into " + (dir.path() / "unpacked").string() +
           "; its program is CK1.EXE.\n"},
      {{"--unpack", "keen4.zip", (home / "gp2x/keen4").string()},
       1,
       "orvandel: cannot unpack 'keen4.zip': " + (home / "gp2x/keen4").string() +
           " holds files: unpack into a new or an empty folder.\n"},
      {{"--unpack", "missing.zip", "out"},
       1,
       "orvandel: cannot unpack 'missing.zip': missing.zip cannot be read: Failed to open "
       "'missing.zip'.\n"},
      {{"--unpack", "keen4.zip"},
       2,
       "orvandel: --unpack needs the FOLDER to unpack into. Try 'orvandel --help'.\n"},
      {{"--unpack", "keen4.zip", "--try", "out"},
       2,
       "orvandel: --unpack cannot be given with --copy-to-card or --try. Try 'orvandel "
       "--help'.\n"},
  };
  for (const auto& [arguments, status, err] : rows) {
    const CommandRun run = RunCommand(arguments, home);
    EXPECT_EQ(run.status, status) << arguments.back();
    EXPECT_EQ(run.err, err);
  }
  // The file sits directly in the chosen folder, without the archive's own keen4 level, and has
  // survived the refused second run.
  EXPECT_EQ(ReadFile(home / "gp2x/keen4/KEEN4E.EXE"), "MZ keen");
  // Nothing else may be left beside the unpacked folder, such as a partial copy.
  EXPECT_EQ(test::Names(home / "gp2x"), std::set<std::string>{"keen4"});
  // Neither the unreadable archive nor the refused option pair, both given "out", may create it.
  EXPECT_FALSE(fs::exists("out"));
}

// At a terminal the progress goes to standard error, and is wiped before the end message.
TEST(UnpackCommand, ShowsItsProgressAtATerminal) {
  const test::ScratchDir dir;
  MakeArchive("zip", "game.zip", {"GAME.EXE=MZ"});
  const std::string command = std::string(ORVANDEL_PROGRAM) + " --unpack game.zip out 2>&1";
  // script runs the command on a pseudo-terminal; -e hands back the command's exit status, and
  // /dev/null takes the transcript.
  ASSERT_EQ(test::RunProgram({"script", "-qfec", command, "/dev/null"}, fs::current_path(),
                             {{"HOME", dir.path().string()}}, "terminal.log"),
            0);
  const std::string shown = ReadFile("terminal.log");
  // The carriage return goes back to the line's start and ESC [K erases to its end, so the message
  // replaces the progress. The terminal turns the final LF into CR LF.
  EXPECT_EQ(shown,
            "\rUnpacking: 100%\r\033[Korvandel: Unpacked 1 file (2 bytes) into ~/out; its program "
            "is GAME.EXE.\r\n");
  // Elsewhere, the end message alone.
  const CommandRun run = RunCommand({"--unpack", "game.zip", "again"}, dir.path());
  EXPECT_EQ(run.err,
            "orvandel: Unpacked 1 file (2 bytes) into ~/again; its program is GAME.EXE.\n");
}

}  // namespace
}  // namespace orvandel
