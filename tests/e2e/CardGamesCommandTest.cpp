// SPDX-License-Identifier: GPL-3.0-or-later
// "orvandel --check-card", "--remove-from-card" and "--copy-from-card" run as a script runs
// them, on a FAT card holding sound and broken games.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include "card/CardGamesFixture.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Runs the program through sh with its card options and compares the exit status, standard output
// and standard error with exact text. The tests lay out a card and sometimes a folder on the
// computer, run the command, then read back the files it should have changed or left alone. In
// these cases status 0 means the task was done and found nothing wrong, 1 that it failed or a
// listed game was not ok, and 2 that the command line was refused. Each run overwrites out.txt and
// err.txt, so a CommandRun holds the text of one run alone.
struct CommandRun {
  int status;
  std::string out, err;
};

// The program run by sh, its standard output and error kept apart.
CommandRun Orvandel(const std::vector<std::string>& arguments, const fs::path& dir) {
  // With sh -c the word after the script becomes $0, here the program, and the rest become "$@".
  // The quotes keep an argument with a space or a tab in one piece, and exec puts the program in
  // the shell's place, so the status is the program's own.
  std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" >out.txt 2>err.txt",
                                ORVANDEL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int status = test::RunProgram(argv, dir, {}, dir / "sh.log");
  return {status, ReadFile(dir / "out.txt"), ReadFile(dir / "err.txt")};
}

// The steps share one card and depend on their order: the check that exits with 0 needs wolf and
// mame removed first, and the second and third copies need what the first one left in dest.
TEST(CardGamesCommands, ExitStatusAndMessages) {
  test::ScratchCard card(test::CardKind::Fat);
  if (!card.usable()) return;
  const std::string root = card.root().string();
  const fs::path dir = card.dir();
  test::PutGame(card.root(), "dosbox/games/keen");
  test::PutGame(card.root(), "dosbox/games/wolf", "wolf.gpe");
  fs::create_directories(card.root() / "mame");
  // The script is 10 bytes for its first line and 7 for its second, which gives the 17 bytes
  // reported when mame is removed.
  WriteFile(card.root() / "mame/mame.gpe", "#!/bin/sh\n./mame\n");

  // Breaks wolf for the check below and leaves it 4 files, the number its removal reports; the
  // whole keen has 5.
  fs::remove(card.root() / "dosbox/games/wolf/KEEN4E.EXE");

  CommandRun run = Orvandel({"--check-card", root}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out,
            "dosbox/games/keen\tkeen.gpe\tok\n"
            "dosbox/games/wolf\twolf.gpe\tKEEN4E.EXE is not in the folder\n"
            "mame\tmame.gpe\tnot checked: not a launch script for DOSBox\n");
  EXPECT_EQ(run.err, "");

  // Games lie below dosbox, so removing that folder would take them with it. The refusal goes to
  // standard error and leaves standard output empty, and the steps that follow still find both
  // games.
  run = Orvandel({"--remove-from-card", root, "dosbox"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "orvandel: Nothing was removed: another game lies below dosbox, in "
            "dosbox/games/keen.\n");
  run = Orvandel({"--remove-from-card", root, "dosbox/games/wolf"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Removed dosbox/games/wolf from the card: 4 files, 4.0 kB.\n");
  run = Orvandel({"--remove-from-card", root, "mame"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Removed mame from the card: 1 file, 17 bytes.\n");

  run = Orvandel({"--check-card", root}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "dosbox/games/keen\tkeen.gpe\tok\n");

  // The test creates neither this folder nor its parents, so the first copy has to make them.
  const fs::path dest = dir / "home/gp2x/keen";
  run = Orvandel({"--copy-from-card", root, "dosbox/games/keen", dest.string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "orvandel: keen is in " + dest.string() + ": 0 files replaced, 5 added, 0 kept.\n");
  EXPECT_EQ(ReadFile(dest / "DATA/LEVEL1.DAT"), test::kGameLevel);
  // Now one of the 5 files differs from the card's. Without a replace option the copy keeps it and
  // names it, and counts 1 kept and 4 unchanged.
  WriteFile(dest / "KEEN4E.EXE", "MZ patched here");
  run = Orvandel({"--copy-from-card", root, "dosbox/games/keen", dest.string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "orvandel: kept this computer's other versions of KEEN4E.EXE (--replace replaces "
            "them)\norvandel: keen is in " +
                dest.string() + ": 0 files replaced, 0 added, 1 kept, 4 unchanged.\n");
  EXPECT_EQ(ReadFile(dest / "KEEN4E.EXE"), "MZ patched here");
  run = Orvandel({"--copy-from-card", root, "dosbox/games/keen", dest.string(), "--replace"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dest / "KEEN4E.EXE"), "MZ keen");
  // The launch script must lie in the named folder itself: keen, one level further down, does not
  // count.
  run = Orvandel({"--copy-from-card", root, "dosbox/games", dest.string()}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orvandel: dosbox/games on the card holds no launch script.\n");

  run = Orvandel({"--check-card", (dir / "nothing").string()}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orvandel: The card " + (dir / "nothing").string() +
                         " cannot be read: No such file or directory.\n");
}

// One line a game, whatever its names hold: a tab or a line break is escaped, and refused.
TEST(CardGamesCommands, ANameWithATabKeepsItsLineWhole) {
  // A plain folder serves as the card because FAT allows no control characters in names, and this
  // test needs a tab and a line break.
  test::ScratchCard card(test::CardKind::Folder);
  test::PutGame(card.root(), "dosbox/games/keen");
  fs::create_directories(card.root() / "odd\tgame");
  WriteFile(card.root() / "odd\tgame/run\n.gpe", "#!/bin/sh\n./run\n");
  const CommandRun run = Orvandel({"--check-card", card.root().string()}, card.dir());
  // keen is ok, so the status 1 comes from the other game, whose script was not checked.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "dosbox/games/keen\tkeen.gpe\tok\n"
            "odd\\x09game\trun\\x0A.gpe\tnot checked: not a launch script for DOSBox\n");
}

// With --replace-older only this computer's older versions give way: a newer one may hold
// work done here.
TEST(CardGamesCommands, CopyFromCardReplacesOnlyOlderVersions) {
  // The card's game has 5 files and dest gets 2 of them first, one dated newer than the card's and
  // one older. That makes 1 kept, 1 replaced and 3 added.
  test::ScratchCard card(test::CardKind::Folder);
  test::PutGame(card.root(), "dosbox/games/keen");
  const fs::path dest = card.dir() / "home/gp2x/keen";
  fs::create_directories(dest / "DATA");
  WriteFile(dest / "KEEN4E.EXE", "MZ patched here");
  WriteFile(dest / "DATA/LEVEL1.DAT", "old level");
  // A failed ASSERT returns from this lambda alone; the test is marked as failed but runs on.
  const auto date = [](const fs::path& file, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
  };
  // Fixed times in place of the clock make the order of the versions the same on every run.
  constexpr std::time_t kCard = 1800000000;
  // Dates are set after all the writing, since a later write would reset the modification time.
  // The three files absent from dest need no date: they are added whatever their age.
  date(card.root() / "dosbox/games/keen/KEEN4E.EXE", kCard);
  date(card.root() / "dosbox/games/keen/DATA/LEVEL1.DAT", kCard);
  // An hour newer than the card's version, so it stays.
  date(dest / "KEEN4E.EXE", kCard + 3600);
  // A day older than the card's version, so it gives way.
  date(dest / "DATA/LEVEL1.DAT", kCard - 86400);
  const CommandRun run = Orvandel({"--copy-from-card", card.root().string(), "dosbox/games/keen",
                                   dest.string(), "--replace-older"},
                                  card.dir());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "orvandel: kept this computer's newer versions of KEEN4E.EXE (--replace replaces "
            "them)\norvandel: keen is in " +
                dest.string() + ": 1 file replaced, 3 added, 1 kept.\n");
  EXPECT_EQ(ReadFile(dest / "KEEN4E.EXE"), "MZ patched here");
  EXPECT_EQ(ReadFile(dest / "DATA/LEVEL1.DAT"), test::kGameLevel);
}

// None of the named folders or files exists in the scratch directory. A card that cannot be read
// gives status 1, so the 2 expected here shows that the arguments are refused before the card is
// opened.
TEST(CardGamesCommands, ABadCommandLineExitsWithTwo) {
  test::ScratchDir dir;
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } rows[] = {
      {{"--check-card", "card", "more"},
       "orvandel: --check-card takes CARD alone. Try 'orvandel --help'.\n"},
      {{"--remove-from-card", "card"},
       "orvandel: --remove-from-card takes CARD and one FOLDER below it. Try 'orvandel "
       "--help'.\n"},
      {{"--copy-from-card", "card", "game"},
       "orvandel: --copy-from-card takes CARD, FOLDER below it and DEST. Try 'orvandel "
       "--help'.\n"},
      {{"--check-card", "card", "--replace"},
       "orvandel: --replace needs --copy-to-card or --copy-from-card. Try 'orvandel --help'.\n"},
      {{"--remove-from-card", "card", "game", "--replace-older"},
       "orvandel: --replace-older needs --copy-to-card or --copy-from-card. Try 'orvandel "
       "--help'.\n"},
      {{"--copy-from-card", "card", "game", "dest", "--replace", "--replace-older"},
       "orvandel: --replace and --replace-older cannot be given together. Try 'orvandel "
       "--help'.\n"},
      // The same rules where no card task is given.
      {{"--replace", "game"},
       "orvandel: --replace needs --copy-to-card or --copy-from-card. Try 'orvandel --help'.\n"},
      {{"--try", "game", "--replace-older"},
       "orvandel: --replace-older needs --copy-to-card or --copy-from-card. Try 'orvandel "
       "--help'.\n"},
      {{"--copy-to-card", "card", "--replace", "--replace-older"},
       "orvandel: --replace and --replace-older cannot be given together. Try 'orvandel "
       "--help'.\n"},
      {{"--check-card", "card", "--remove-from-card", "card", "game"},
       "orvandel: --copy-to-card, --check-card, --remove-from-card, --copy-from-card, --unpack "
       "and --try cannot be given together. Try 'orvandel --help'.\n"},
      {{"--check-card", "card", "--unpack", "game.zip"},
       "orvandel: --copy-to-card, --check-card, --remove-from-card, --copy-from-card, --unpack "
       "and --try cannot be given together. Try 'orvandel --help'.\n"},
  };
  for (const auto& row : rows) {
    const CommandRun run = Orvandel(row.arguments, dir.path());
    // The expected message is printed on failure to tell which row went wrong.
    EXPECT_EQ(run.status, 2) << row.err;
    EXPECT_EQ(run.err, row.err);
  }
}

}  // namespace
}  // namespace orvandel
