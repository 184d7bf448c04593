// SPDX-License-Identifier: GPL-3.0-or-later
// The games on a card found and checked, on a plain folder and on a FAT image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "card/CardCopy.h"
#include "card/CardGamesFixture.h"
#include "card/CardPlan.h"
#include "library/CardGames.h"
#include "library/CopyFromCard.h"
#include "reading/LoadGameConfig.h"
#include "support/FolderSnapshot.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using library::CardGame;
using library::FindCardGames;
using test::CardKind;
using test::WriteFile;

// Each game as --check-card prints it.
std::vector<std::string> Lines(const fs::path& root) {
  std::vector<std::string> lines;
  for (const CardGame& game : FindCardGames(root.string())) {
    lines.push_back((game.folder.empty() ? "." : game.folder) + "\t" + game.script + "\t" +
                    game.State());
  }
  return lines;
}

const std::string kKeen = "dosbox/games/keen";

// A folder moved as by hand, by copying and removing: FUSE's FAT driver renames no folder.
// (nor sets modes, as a copy would).
void Move(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      WriteFile(target, test::ReadFile(entry.path()));
    }
  }
  fs::remove_all(from);
}

struct Problem {
  const char* name;
  std::function<void(const fs::path& root)> change;
  std::vector<std::string> lines;
  bool fatCanHoldIt = true;
};

const Problem kProblems[] = {
    {"Sound", [](const fs::path&) {}, {kKeen + "\tkeen.gpe\tok"}},
    {"FolderMovedByHand",
     [](const fs::path& root) { Move(root / kKeen, root / "dosbox/games/keen4"); },
     {"dosbox/games/keen4\tkeen.gpe\tthe launch script looks for the game in dosbox/games/keen; "
      "dosbox.conf mounts dosbox/games/keen as C:"}},
    {"EmulatorFolderRenamed",
     [](const fs::path& root) { fs::rename(root / "dosbox/dosbox", root / "dosbox/dosbox.old"); },
     {kKeen + "\tkeen.gpe\tno DOSBox at dosbox/dosbox"}},
    {"NoConfig",
     [](const fs::path& root) { fs::remove(root / kKeen / "dosbox.conf"); },
     {kKeen + "\tkeen.gpe\tno dosbox.conf beside the launch script"}},
    {"NoMapper",
     [](const fs::path& root) { fs::remove(root / kKeen / "mapper.txt"); },
     {kKeen + "\tkeen.gpe\tno mapper.txt beside the launch script"}},
    {"MapperFileElsewhere",
     [](const fs::path& root) {
       std::string conf = test::ReadFile(root / kKeen / "dosbox.conf");
       conf.replace(conf.find("mapperfile=mapper.txt"), 21, "mapperfile=/mnt/sd/old/map.txt");
       fs::remove(root / kKeen / "dosbox.conf");
       WriteFile(root / kKeen / "dosbox.conf", conf);
     },
     {kKeen + "\tkeen.gpe\tdosbox.conf's mapperfile names /mnt/sd/old/map.txt"}},
    {"MapperFileOutsideSdl",  // DOSBox reads mapperfile only in [sdl]
     [](const fs::path& root) {
       const std::string conf = test::ReadFile(root / kKeen / "dosbox.conf");
       fs::remove(root / kKeen / "dosbox.conf");
       WriteFile(root / kKeen / "dosbox.conf",
                 conf + "[joystick]\nmapperfile=/mnt/sd/old/map.txt\n");
     },
     {kKeen + "\tkeen.gpe\tok"}},
    {"ProgramGone",
     [](const fs::path& root) { fs::remove(root / kKeen / "KEEN4E.EXE"); },
     {kKeen + "\tkeen.gpe\tKEEN4E.EXE is not in the folder"}},
    {"ProgramInAnotherCase",
     [](const fs::path& root) {
       fs::rename(root / kKeen / "KEEN4E.EXE", root / kKeen / "keen4e.exe");
     },
     {kKeen + "\tkeen.gpe\tok"}},
    {"NameFatRefuses",
     [](const fs::path& root) { WriteFile(root / kKeen / "DATA/A:B", "x"); },
     {kKeen + "\tkeen.gpe\tnames FAT refuses: " + kKeen + "/DATA/A:B"},
     false},
    {"NamesDifferingInCase",
     [](const fs::path& root) { WriteFile(root / kKeen / "DATA/level1.dat", "x"); },
     {kKeen + "\tkeen.gpe\tnames that differ only in case: " + kKeen +
      "/DATA/LEVEL1.DAT and level1.dat"},
     false},
    {"LeftoverOfACopy",
     [](const fs::path& root) { WriteFile(root / kKeen / "DATA/.orvandel-Ab12Cd", "cut"); },
     {kKeen + "\tkeen.gpe\ttemporary files left by a copy or save cut short: " + kKeen +
      "/DATA/.orvandel-Ab12Cd"}},
    {"NotQuiteALeftover",
     [](const fs::path& root) { WriteFile(root / kKeen / "DATA/.orvandel-Ab12C", "mine"); },
     {kKeen + "\tkeen.gpe\tok"}},
    {"AnotherEmulatorsScript",
     [](const fs::path& root) {
       fs::create_directories(root / "mame");
       WriteFile(root / "mame/mame.gpe", "#!/bin/sh\ncd /mnt/sd/mame\n./mame\n");
     },
     {kKeen + "\tkeen.gpe\tok", "mame\tmame.gpe\tnot checked: not a launch script for DOSBox"}},
    {"AProgramIsNotListed",
     [](const fs::path& root) {
       fs::create_directories(root / "tools");
       WriteFile(root / "tools/explorer.gpe", std::string("\x7f"
                                                          "ELF\x01\x01\x01",
                                                          7));
       WriteFile(root / "tools/readme.txt", "#!/bin/sh\n");
     },
     {kKeen + "\tkeen.gpe\tok"}},
    {"ScriptUnderADosNameBesideTheSave",
     [](const fs::path& root) { fs::rename(root / kKeen / "keen.gpe", root / kKeen / "KEEN.BAK"); },
     {kKeen + "\tKEEN.BAK\tok"}},
    {"ManyProblemsAtOnce",
     [](const fs::path& root) {
       Move(root / kKeen, root / "moved");
       fs::remove(root / "moved/mapper.txt");
       fs::remove(root / "moved/KEEN4E.EXE");
     },
     {"moved\tkeen.gpe\tthe launch script looks for the game in dosbox/games/keen; no "
      "mapper.txt beside the launch script; dosbox.conf mounts dosbox/games/keen as C:; "
      "KEEN4E.EXE is not in the folder"}},
};

class CheckTest : public ::testing::TestWithParam<std::tuple<CardKind, Problem>> {};

TEST_P(CheckTest, EachGameIsListedWithItsState) {
  const auto& [kind, problem] = GetParam();
  if (kind == CardKind::Fat && !problem.fatCanHoldIt) GTEST_SKIP() << "FAT cannot hold it";
  test::ScratchCard card(kind);
  if (!card.usable()) return;
  test::PutGame(card.root(), kKeen);
  problem.change(card.root());
  EXPECT_EQ(Lines(card.root()), problem.lines);
}

INSTANTIATE_TEST_SUITE_P(Problems, CheckTest,
                         ::testing::Combine(::testing::Values(CardKind::Folder, CardKind::Fat),
                                            ::testing::ValuesIn(kProblems)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param) == CardKind::Fat
                                                  ? "Fat_"
                                                  : "Folder_") +
                                  std::get<1>(instance.param).name;
                         });

TEST(CardGames, SizesAreOfEverythingBelowTheFolderAndGamesComeSortedWithNoLinkFollowed) {
  test::ScratchCard card(CardKind::Folder);
  test::PutGame(card.root(), "dosbox/games/wolf", "wolf.gpe");
  test::PutGame(card.root(), kKeen);
  // A link to a folder on the way would make keen appear twice; it is counted, not followed.
  fs::create_symlink("keen", card.root() / "dosbox/games/wolf/DATA/loop");
  std::vector<std::string> seen;
  library::FindOptions options;
  options.found = [&](const CardGame& game) { seen.push_back(game.folder); };
  const auto games = FindCardGames(card.root().string(), options);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].folder, kKeen);
  EXPECT_EQ(games[1].folder, "dosbox/games/wolf");
  EXPECT_EQ(seen.size(), 2u);
  const std::uint64_t keenBytes = test::kGoldenConf.size() + test::kGoldenScript.size() +
                                  test::kGoldenMapper.size() + 7 + test::kGameLevel.size();
  EXPECT_EQ(games[0].files, 5u);
  EXPECT_EQ(games[0].bytes, keenBytes);
  EXPECT_EQ(games[1].files, 6u);
  EXPECT_EQ(games[0].dosBoxDir, "dosbox");
}

TEST(CardGames, TwoHundredGamesAreEachListedOnceInFolderOrder) {
  test::ScratchCard card(CardKind::Folder);
  std::vector<std::string> expected;
  for (int i = 1; i <= 200; ++i) {
    const std::string folder = "dosbox/games/g" + std::to_string(i);
    test::PutGame(card.root(), folder, "g" + std::to_string(i) + ".gpe");
    expected.push_back(folder + "\tg" + std::to_string(i) + ".gpe\tok");
  }
  fs::remove(card.root() / "dosbox/games/g200/mapper.txt");
  expected.back() = "dosbox/games/g200\tg200.gpe\tno mapper.txt beside the launch script";
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Lines(card.root()), expected);
}

// A dosbox.conf is read whole up to a mebibyte, and one byte more is too large: sizes either
// side of that, and a small one read in one go.
TEST(CardGames, AConfigIsReadWholeUpToItsLimit) {
  constexpr std::size_t kLimit = 1024 * 1024;
  const struct {
    std::size_t size;  // 0: the file as saved
    std::string state;
  } cases[] = {
      {0, "ok"},
      {kLimit - 1, "ok"},
      {kLimit, "ok"},
      {kLimit + 1, "dosbox.conf cannot be read"},
  };
  for (const auto& c : cases) {
    test::ScratchCard card(CardKind::Folder);
    test::PutGame(card.root(), kKeen);
    const fs::path conf = card.root() / kKeen / "dosbox.conf";
    std::string bytes = test::ReadFile(conf);
    if (c.size > 0) {
      // Comment lines before the first section, to the size asked.
      std::string padding;
      while (padding.size() + bytes.size() < c.size) {
        const std::size_t room = c.size - bytes.size() - padding.size();
        padding +=
            room >= 2 ? "#" + std::string(std::min<std::size_t>(room, 1000) - 2, 'x') + "\n" : "\n";
      }
      bytes = padding + bytes;
      ASSERT_EQ(bytes.size(), c.size);
      WriteFile(conf, bytes);
    }
    EXPECT_EQ(Lines(card.root()), std::vector<std::string>{kKeen + "\tkeen.gpe\t" + c.state})
        << c.size;
  }
}

TEST(CardGames, ACardThatCannotBeReadIsNamed) {
  test::ScratchDir dir;
  try {
    FindCardGames("no-card");
    ADD_FAILURE() << "a missing card went unseen";
  } catch (const library::CardUnreadable& e) {
    EXPECT_STREQ(e.what(), "The card no-card cannot be read: No such file or directory.");
  }
}

TEST(CardGames, LeftoversAreRemovedByTheirExactShapeOnly) {
  test::ScratchCard card(CardKind::Folder);
  test::PutGame(card.root(), kKeen);
  WriteFile(card.root() / kKeen / "DATA/.orvandel-Ab12Cd", "cut");
  WriteFile(card.root() / kKeen / ".orvandel-Zz99Yy", "cut");
  WriteFile(card.root() / kKeen / ".orvandel-notes", "the user's");
  const auto games = FindCardGames(card.root().string());
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(library::RemoveLeftovers(card.root().string(), games[0]), 2u);
  EXPECT_FALSE(fs::exists(card.root() / kKeen / "DATA/.orvandel-Ab12Cd"));
  EXPECT_FALSE(fs::exists(card.root() / kKeen / ".orvandel-Zz99Yy"));
  EXPECT_TRUE(fs::exists(card.root() / kKeen / ".orvandel-notes"));
  EXPECT_EQ(Lines(card.root()), std::vector<std::string>{kKeen + "\tkeen.gpe\tok"});
}

TEST(CopyFromCard, TheGameComesBackAsAnEarlierSaveAndNothingHereIsRemoved) {
  test::ScratchCard card(CardKind::Fat);
  if (!card.usable()) return;
  test::PutGame(card.root(), kKeen);
  WriteFile(card.root() / kKeen / "DATA/.orvandel-Ab12Cd", "cut");
  const fs::path dest = card.dir() / "home/gp2x/keen";
  fs::create_directories(dest);
  WriteFile(dest / "NOTES.TXT", "mine");
  WriteFile(dest / "KEEN4E.EXE", "MZ older");
  const auto plan = library::PlanCopyFromCard(card.root().string(), kKeen, dest.string());
  const auto kept = card::CopyToCard(plan, {});
  EXPECT_EQ(library::CopiedBackMessage(plan, kept),
            "keen is in " + dest.string() + ": 0 files replaced, 4 added, 1 kept.");
  EXPECT_EQ(test::ReadFile(dest / "KEEN4E.EXE"), "MZ older");
  card::CopyOptions replace;
  replace.replaceChanged = true;
  card::CopyToCard(library::PlanCopyFromCard(card.root().string(), kKeen, dest.string()), replace);
  const std::map<std::string, std::string> expected = {
      {"dosbox.conf", "file " + test::kGoldenConf},
      {"keen.gpe", "file " + test::kGoldenScript},
      {"mapper.txt", "file " + test::kGoldenMapper},
      {"KEEN4E.EXE", "file MZ keen"},
      {"NOTES.TXT", "file mine"},
      {"DATA", "directory"},
      {"DATA/LEVEL1.DAT", "file " + test::kGameLevel}};
  auto got = test::Snapshot(dest);
  for (auto& [name, what] : got) {
    if (what.starts_with("kind ")) what = what.substr(5);
  }
  EXPECT_EQ(got, expected);
  const LoadedGameConfig loaded = LoadGameConfig(dest.string());
  EXPECT_EQ(loaded.script, "keen.gpe");
  EXPECT_EQ(loaded.settings.GameDir, "games/keen");
}

TEST(CopyFromCard, AFolderThatLeavesTheCardOrHoldsNoScriptIsRefused) {
  test::ScratchCard card(CardKind::Folder);
  test::PutGame(card.root(), kKeen);
  const struct {
    std::string folder, message;
  } rows[] = {
      {"dosbox/../dosbox/games/keen",
       "dosbox/../dosbox/games/keen leaves the card: it holds \"..\"."},
      {"/etc", "/etc is not a folder below the card root."},
      {"dosbox/games", "dosbox/games on the card holds no launch script."},
  };
  for (const auto& row : rows) {
    try {
      library::PlanCopyFromCard(card.root().string(), row.folder, (card.dir() / "to").string());
      ADD_FAILURE() << row.folder;
    } catch (const card::CardRefused& e) {
      EXPECT_EQ(e.what(), row.message);
    }
  }
  EXPECT_FALSE(fs::exists(card.dir() / "to"));
}

}  // namespace
}  // namespace orvandel
