// SPDX-License-Identifier: GPL-3.0-or-later
// "orvandel --copy-to-card" run as a script runs it, and the copied game started by the
// launch script under busybox sh from a FAT card.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "card/FatCard.h"
#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

void MakeSave(const fs::path& save) {
  fs::create_directories(save);
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    WriteFile(save / name, Fixture(std::string("output/golden/full/") + name));
  }
  WriteFile(save / "KEEN4E.EXE", "MZ keen");
}

// A game as real ones come: 600 files, about 60 MB, in folders, with files of 20 MB and 5 MB
// (several chunks and batches each) and a few empty ones.
void AddRealGame(const fs::path& save) {
  // The fixed seed gives the same game on every run. The lambda holds x by reference, so each file
  // continues the sequence where the one before it stopped and their contents differ.
  std::uint64_t x = 1;
  const auto bytes = [&x](std::size_t size) {
    std::string text(size, '\0');
    for (char& c : text) {
      // A linear congruential generator; the unsigned product wraps at 64 bits, which serves as
      // its modulus.
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      c = static_cast<char>(x >> 56);
    }
    return text;
  };
  const char* folders[] = {"DATA", "SOUND", "MAPS/EPISODE1", "MAPS/EPISODE2"};
  for (const char* folder : folders) fs::create_directories(save / folder);
  WriteFile(save / "GAME.WAD", bytes(20 << 20));
  WriteFile(save / "SOUND" / "MUSIC.DAT", bytes(5 << 20));
  WriteFile(save / "DATA" / "SPEECH.DAT", bytes(5 << 20));
  for (int i = 0; i < 4; ++i) WriteFile(save / folders[i] / "EMPTY.TXT", "");
  // With the 3 large and 4 empty files this makes 599, and MakeSave's 4 bring the save to the 603
  // that the copy test expects. Names run from F1000.DAT to F1591.DAT, 148 in each folder. Sizes
  // are spread between 1000 and 100999 bytes: i = 0 gives 1000, and i = 13 gives 1000 + 102947 %
  // 100000 = 3947.
  for (int i = 0; i < 592; ++i) {
    WriteFile(save / folders[i % 4] / ("F" + std::to_string(1000 + i) + ".DAT"),
              bytes(1000 + static_cast<std::size_t>(i) * 7919 % 100000));
  }
}

struct CommandRun {
  int status;
  std::string err;
};

// Relative arguments are resolved from dir, where the program runs, while the log stays in the
// test's own current directory. When dir is the save folder, a log inside it would be copied as
// one more file of the game.
CommandRun CopyToCard(const std::vector<std::string>& arguments, const fs::path& dir) {
  std::vector<std::string> argv{ORVANDEL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const fs::path log = fs::current_path() / "copy.log";  // outside any save folder
  const int status = RunProgram(argv, dir, {}, log);
  return {status, ReadFile(log)};
}

// One card and one save go through all the steps, so each message depends on what the earlier runs
// left behind.
TEST(CopyToCardCommand, ExitStatusAndMessages) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directory("card");
  // A card without DOSBox is a warning and not a failure: the runs that print it still exit with
  // 0.
  const std::string missing =
      "orvandel: warning: The card holds no DOSBox at dosbox/dosbox: the launch script would not "
      "start.\n";
  CommandRun run = CopyToCard({"--copy-to-card", "card", "save"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, missing +
                         "orvandel: keen is on the card in dosbox/games/keen: 0 files replaced, "
                         "4 added, 0 kept.\n");

  // The default FOLDER is the current directory; the card's other version is kept and named.
  WriteFile("card/dosbox/games/keen/KEEN4E.EXE", "MZ patched on the handheld");
  // The program runs inside save here, so the card is reached as ../card. The changed file counts
  // as 1 kept and the other 3 as unchanged.
  run = CopyToCard({"--copy-to-card", "../card"}, dir.path() / "save");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, missing +
                         "orvandel: kept the card's other versions of KEEN4E.EXE (--replace "
                         "replaces them)\n"
                         "orvandel: keen is on the card in dosbox/games/keen: 0 files replaced, "
                         "0 added, 1 kept, 3 unchanged.\n");
  EXPECT_EQ(ReadFile("card/dosbox/games/keen/KEEN4E.EXE"), "MZ patched on the handheld");
  run = CopyToCard({"--replace", "--copy-to-card", "card", "save"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile("card/dosbox/games/keen/KEEN4E.EXE"), "MZ keen");

  // The card in this test is a plain folder that could store this name. The copy has to refuse it
  // by FAT's rules, before anything is written.
  WriteFile("save/why?", "x");
  run = CopyToCard({"--copy-to-card", "card", "save"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel: Nothing was copied.\n"
            "orvandel: Names with a character FAT does not allow (\" * : < > ? \\ | or a control "
            "character): why?\n");
  // The user's own link on the card, as a hand copy may leave one: not followed.
  fs::remove("save/why?");
  WriteFile("bashrc", "the user's own\n");
  // The copied file has to go first, since a symlink cannot be created over an existing name.
  fs::remove("card/dosbox/games/keen/dosbox.conf");
  fs::create_symlink(fs::absolute("bashrc"), "card/dosbox/games/keen/dosbox.conf");
  run = CopyToCard({"--copy-to-card", "card", "save"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel: Nothing was copied.\n"
            "orvandel: dosbox/games/keen/dosbox.conf is a link: a card holds none; it is not "
            "followed.\n");
  // Had the link been followed, the game's dosbox.conf would have been written into this file.
  EXPECT_EQ(ReadFile("bashrc"), "the user's own\n");
  fs::create_directory("empty");
  run = CopyToCard({"--copy-to-card", "card", "empty"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel: 'empty' holds no save with a launch script: save the game there first.\n");
  run = CopyToCard({"--copy-to-card", "card", "nowhere"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orvandel: cannot open 'nowhere': No such file or directory\n");
  run = CopyToCard({"--copy-to-card", "nowhere", "save"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orvandel: The card nowhere cannot be used: No such file or directory.\n");

  // These are mistakes in the command line and exit with 2, unlike the failed copies above. The
  // first element names its type because nested braces alone give the loop no element type to
  // deduce.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--replace", "save"},
                                              {"--copy-to-card"},
                                              {"--copy-to-card", "card", "save", "other"},
                                              {"--copy-to-card", "card", "--try", "save"}}) {
    EXPECT_EQ(CopyToCard(bad, dir.path()).status, 2) << bad.front();
  }
}

// Sets the access and the modification time to whole seconds. A failed ASSERT leaves this helper
// alone, so the calling test goes on.
void SetModified(const fs::path& file, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// --replace-older replaces the card's older versions and keeps and names its newer ones.
TEST(CopyToCardCommand, ReplaceOlderKeepsTheCardsNewerVersions) {
  test::ScratchDir dir;
  MakeSave("save");
  // The save now has 5 files. The card gets two of them first, one to be kept and one to be
  // replaced, which leaves 3 to add.
  WriteFile("save/SAVEGAM0.CK4", "saved at home");
  const fs::path game = "card/dosbox/games/keen";
  fs::create_directories(game);
  WriteFile(game / "SAVEGAM0.CK4", "saved on the handheld");
  WriteFile(game / "KEEN4E.EXE", "MZ keen 1.0");
  constexpr std::time_t kHome = 1800000000;
  SetModified("save/SAVEGAM0.CK4", kHome);
  SetModified("save/KEEN4E.EXE", kHome);
  // A minute newer than the save's version, so the card's stays; the next file is a minute older
  // and is replaced. Both are dated after the last write, which would have reset the time.
  SetModified(game / "SAVEGAM0.CK4", kHome + 60);
  SetModified(game / "KEEN4E.EXE", kHome - 60);
  const CommandRun run =
      CopyToCard({"--copy-to-card", "card", "--replace-older", "save"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "orvandel: warning: The card holds no DOSBox at dosbox/dosbox: the launch script "
            "would not start.\n"
            "orvandel: kept the card's newer versions of SAVEGAM0.CK4 (--replace replaces them)\n"
            "orvandel: keen is on the card in dosbox/games/keen: 1 file replaced, 3 added, 1 "
            "kept.\n");
  EXPECT_EQ(ReadFile(game / "SAVEGAM0.CK4"), "saved on the handheld");
  EXPECT_EQ(ReadFile(game / "KEEN4E.EXE"), "MZ keen");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--replace-older", "save"},
        {"--replace", "--replace-older", "--copy-to-card", "card", "save"}}) {
    EXPECT_EQ(CopyToCard(bad, dir.path()).status, 2) << bad.front();
  }
}

// A stand-in for the card's emulator that notes where and how it was started.
void PutStandIn(const fs::path& root) {
  fs::create_directories(root / "dosbox");
  // pwd starts the log afresh and printf adds one argument per line, so the log shows the working
  // folder and where each argument begins and ends.
  WriteFile(root / "dosbox/dosbox",
            "#!/bin/sh\npwd > \"$STAND_IN_LOG\"\nprintf '%s\\n' \"$@\" >> \"$STAND_IN_LOG\"\n");
}

// The card root stands for /mnt/sd: the script's one mention of it is moved there, nothing
// else of it changes.
void StartsFromTheCard(const fs::path& dir, const fs::path& root) {
  std::string script = ReadFile(root / "dosbox/games/keen/keen.gpe");
  EXPECT_EQ(script, Fixture("output/golden/full/keen.gpe"));
  const auto at = script.find("/mnt/sd");
  // Without the path there is nothing to replace, and replace() would throw on npos.
  ASSERT_NE(at, std::string::npos);
  // 7 is the length of /mnt/sd.
  script.replace(at, 7, root.string());
  // The moved script is written beside the card, so the copy on the card stays as the program left
  // it.
  WriteFile("moved.gpe", script);
  RunProgram({"busybox", "sh", (dir / "moved.gpe").string()}, dir,
             {{"STAND_IN_LOG", (dir / "stand-in.log").string()}}, dir / "sh.log");
  const std::string game = (root / "dosbox/games/keen").string();
  EXPECT_EQ(ReadFile("stand-in.log"), game + "\n-conf\n" + game + "/dosbox.conf\n")
      << ReadFile("sh.log");
  EXPECT_EQ(ReadFile(game + "/dosbox.conf"), Fixture("output/golden/full/dosbox.conf"));
  EXPECT_EQ(ReadFile(game + "/mapper.txt"), Fixture("output/golden/full/mapper.txt"));
}

TEST(CopyToCardCommand, TheCopiedScriptStartsDosboxInTheGameFolderFromAFatCard) {
  test::NeedPrograms({"busybox"});
  // A skip raised inside a helper returns from the helper alone, so the test has to ask and leave
  // by itself.
  if (IsSkipped() || !test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  // Declared after dir and so destroyed before it: the card is unmounted while the scratch folder
  // still exists.
  test::FatCard card(dir.path());
  PutStandIn(card.root());
  // FAT has no permission bits: every file may be run.
  const CommandRun run = CopyToCard({"--copy-to-card", card.root().string(), "save"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  StartsFromTheCard(dir.path(), card.root());
}

TEST(CopyToCardCommand, AGameOfARealGamesShapeCopiesWholeOntoAFatCard) {
  test::NeedPrograms({"busybox"});
  if (IsSkipped() || !test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  AddRealGame("save");
  // The game takes about 60 MB, more than the default image of 40 MB could hold.
  test::FatCard card(dir.path(), 120 * 1024);
  PutStandIn(card.root());
  const CommandRun run = CopyToCard({"--copy-to-card", card.root().string(), "save"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("0 files replaced, 603 added, 0 kept."), std::string::npos) << run.err;
  // EXPECT_TRUE on the comparison keeps a failure to one sentence; EXPECT_EQ would print both
  // snapshots of some 600 files.
  EXPECT_TRUE(test::Snapshot(card.root() / "dosbox/games/keen") == test::Snapshot("save"))
      << "the card's game differs from the save folder";
  StartsFromTheCard(dir.path(), card.root());
}

// SIGINT (Ctrl+C) or SIGTERM while a copy runs: the copy stops as Cancel stops it, says so,
// leaves no temporary on the card and exits 1; the next copy finishes the game.
TEST(CopyToCardCommand, AnInterruptCancelsTheCopyAndLeavesNoTemporary) {
  if (!test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  AddRealGame("save");
  test::FatCard card(dir.path(), 120 * 1024);
  PutStandIn(card.root());
  const fs::path game = card.root() / "dosbox/games/keen";
  const fs::path log = dir.path() / "copy.log";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    // RunProgram returns when its program has ended, so the copy is forked here to have a process
    // to signal while it runs.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child keeps the test's current directory, where save lies, and sends its standard
      // error to the log. If the program cannot be started, _exit ends the child without running
      // the test's own cleanup.
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 2);
      ::execl(ORVANDEL_PROGRAM, ORVANDEL_PROGRAM, "--copy-to-card", card.root().c_str(), "save",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Once the copy has begun writing its files.
    for (int i = 0; i < 30000 && !fs::exists(game / "DATA"); ++i) {
      // Short steps let the signal arrive soon after the game's first folder appears, with most of
      // the 60 MB still to write. The wait ends after 30 seconds or so even if the folder does not
      // come.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, signal);
    int status = 0;
    // waitpid gives 0 while the child still runs, so this waits up to about a minute for the copy
    // to stop.
    for (int i = 0; i < 600 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // If the loop has already collected the child, this call gives -1 and leaves status as it was.
    // A 0 means the child is still running; it is then killed and collected so that it does not
    // outlive the test.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the interrupted copy did not end";
    }
    // An unhandled SIGINT or SIGTERM would end the process by signal. A normal exit shows that the
    // program caught it and finished in its own way.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = ReadFile(log);
    EXPECT_NE(err.find("orvandel: keen is not complete on the card: its launch script was not "
                       "copied, so the handheld does not show it. Copy to Card again to finish. "
                       "The copy was cancelled."),
              std::string::npos)
        << err;
    for (const auto& [name, what] : test::Snapshot(game)) {
      // rfind with position 0 can match at the start alone, so this asks whether the name begins
      // with the prefix. The folder part is cut off first, since temporaries could lie in
      // subfolders too.
      EXPECT_EQ(fs::path(name).filename().string().rfind(".orvandel-", 0), std::string::npos)
          << name << " left on the card";
    }
    const CommandRun again =
        CopyToCard({"--copy-to-card", card.root().string(), "save"}, dir.path());
    // The second copy runs over the partial game on the same card and has to bring it to the same
    // state as the save.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(test::Snapshot(game) == test::Snapshot("save"));
    // The next signal needs an empty start: with DATA still there, the wait for the copy to begin
    // would end at once.
    fs::remove_all(game);
  }
}

}  // namespace
}  // namespace orvandel
