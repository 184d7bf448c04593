// SPDX-License-Identifier: GPL-3.0-or-later
// "orvandel --copy-to-card" run as a script runs it, and the copied game started by the
// launch script under busybox sh from a FAT card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

struct CommandRun {
  int status;
  std::string err;
};

CommandRun CopyToCard(const std::vector<std::string>& arguments, const fs::path& dir) {
  std::vector<std::string> argv{ORVANDEL_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const fs::path log = fs::current_path() / "copy.log";  // outside any save folder
  const int status = RunProgram(argv, dir, {}, log);
  return {status, ReadFile(log)};
}

TEST(CopyToCardCommand, ExitStatusAndMessages) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directory("card");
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
  fs::remove("card/dosbox/games/keen/dosbox.conf");
  fs::create_symlink(fs::absolute("bashrc"), "card/dosbox/games/keen/dosbox.conf");
  run = CopyToCard({"--copy-to-card", "card", "save"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel: Nothing was copied.\n"
            "orvandel: dosbox/games/keen/dosbox.conf is a link: a card holds none; it is not "
            "followed.\n");
  EXPECT_EQ(ReadFile("bashrc"), "the user's own\n");
  fs::create_directory("empty");
  run = CopyToCard({"--copy-to-card", "card", "empty"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orvandel: 'empty' holds no save with a launch script: save the game there first.\n");
  run = CopyToCard({"--copy-to-card", "nowhere", "save"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orvandel: The card nowhere cannot be used: No such file or directory.\n");

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--replace", "save"},
                                              {"--copy-to-card"},
                                              {"--copy-to-card", "card", "save", "other"},
                                              {"--copy-to-card", "card", "--try", "save"}}) {
    EXPECT_EQ(CopyToCard(bad, dir.path()).status, 2) << bad.front();
  }
}

// The card root stands for /mnt/sd: the script's one mention of it is moved there, nothing
// else of it changes.
TEST(CopyToCardCommand, TheCopiedScriptStartsDosboxInTheGameFolderFromAFatCard) {
  test::NeedPrograms({"busybox"});
  if (IsSkipped() || !test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  test::FatCard card(dir.path());
  const fs::path root = card.root();
  fs::create_directories(root / "dosbox");
  WriteFile(root / "dosbox/dosbox",
            "#!/bin/sh\npwd > \"$STAND_IN_LOG\"\nprintf '%s\\n' \"$@\" >> \"$STAND_IN_LOG\"\n");
  // FAT has no permission bits: every file may be run.
  const CommandRun run = CopyToCard({"--copy-to-card", root.string(), "save"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  std::string script = ReadFile(root / "dosbox/games/keen/keen.gpe");
  EXPECT_EQ(script, Fixture("output/golden/full/keen.gpe"));
  const auto at = script.find("/mnt/sd");
  ASSERT_NE(at, std::string::npos);
  script.replace(at, 7, root.string());
  WriteFile("moved.gpe", script);
  RunProgram({"busybox", "sh", (dir.path() / "moved.gpe").string()}, dir.path(),
             {{"STAND_IN_LOG", (dir.path() / "stand-in.log").string()}}, dir.path() / "sh.log");
  const std::string game = (root / "dosbox/games/keen").string();
  EXPECT_EQ(ReadFile("stand-in.log"), game + "\n-conf\n" + game + "/dosbox.conf\n")
      << ReadFile("sh.log");
  EXPECT_EQ(ReadFile(game + "/dosbox.conf"), Fixture("output/golden/full/dosbox.conf"));
  EXPECT_EQ(ReadFile(game + "/mapper.txt"), Fixture("output/golden/full/mapper.txt"));
}

}  // namespace
}  // namespace orvandel
