// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a save onto a card: on a plain folder and on a real FAT file system through FUSE.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "card/FatCard.h"
#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"
#include "support/UserNamespace.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using card::CardCopyFailed;
using card::CardRefused;
using card::CopyOptions;
using card::CopyToCard;
using card::EndMessage;
using card::PlanCardCopy;
using test::Fixture;
using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

const std::string kConf = Fixture("output/golden/full/dosbox.conf");
const std::string kScript = Fixture("output/golden/full/keen.gpe");
const std::string kMapper = Fixture("output/golden/full/mapper.txt");
const std::string kLevel(300000, 'L');
const std::string kFolder = "kind directory";

// A save folder as Save leaves it, with a game beside it and what must stay behind.
void MakeSave(const fs::path& save) {
  fs::create_directories(save / "DATA");
  WriteFile(save / "dosbox.conf", kConf);
  WriteFile(save / "keen.gpe", kScript);
  WriteFile(save / "mapper.txt", kMapper);
  WriteFile(save / "KEEN4E.EXE", "MZ keen");
  WriteFile(save / "DATA" / "LEVEL1.DAT", kLevel);
  WriteFile(save / ".hidden", "a desktop's notes");
  WriteFile(save / ".orvandel-Ab12Cd", "a save's temporary file");
  fs::create_symlink("KEEN4E.EXE", save / "KEEN.LNK");  // a link inside: copied as the file
}

// What the card's game folder holds after a copy of that save.
std::map<std::string, std::string> CopiedGame(const std::string& prefix = "dosbox/games/keen/") {
  return {
      {prefix + "dosbox.conf", "file " + kConf},  {prefix + "keen.gpe", "file " + kScript},
      {prefix + "mapper.txt", "file " + kMapper}, {prefix + "KEEN4E.EXE", "file MZ keen"},
      {prefix + "KEEN.LNK", "file MZ keen"},      {prefix + "DATA/LEVEL1.DAT", "file " + kLevel}};
}

// A file of the card changed as the handheld would, made anew: the FUSE driver does not
// survive cutting a file it holds short.
void Rewrite(const fs::path& file, const std::string& bytes) {
  fs::remove(file);
  WriteFile(file, bytes);
}

enum class Card { Folder, Fat };
void PrintTo(Card card, std::ostream* out) { *out << (card == Card::Folder ? "Folder" : "Fat"); }

// A scratch folder holding the save in "save" and a card, its root holding dosbox/dosbox.
class CardTest : public ::testing::TestWithParam<Card> {
 protected:
  void SetUp() override {
    if (GetParam() == Card::Fat) {
      if (!test::FatCard::Usable()) return;
      fat_.emplace(dir_.path());
      root_ = fat_->root();
    } else {
      root_ = dir_.path() / "card";
      fs::create_directory(root_);
    }
    fs::create_directories(root_ / "dosbox");
    WriteFile(root_ / "dosbox" / "dosbox", "an emulator");
    MakeSave(save_);
  }

  card::CardPlan Plan(const GameSettings& settings = test::FullSettings()) {
    return PlanCardCopy(save_.string(), settings, root_.string());
  }
  std::map<std::string, std::string> Card() { return Snapshot(root_); }
  // The card's emulator and the game's folders beside the given files.
  static std::map<std::string, std::string> Expected(std::map<std::string, std::string> game,
                                                     const std::string& games = "dosbox/games") {
    game["dosbox/dosbox"] = "file an emulator";
    for (const std::string& folder :
         {std::string("dosbox"), games, games + "/keen", games + "/keen/DATA"}) {
      game[folder] = kFolder;
    }
    return game;
  }

  test::ScratchDir dir_;
  fs::path save_ = dir_.path() / "save";
  fs::path root_;
  std::optional<test::FatCard> fat_;
};

TEST_P(CardTest, AFreshCardGetsEverythingOfTheSaveFolderAndNothingElse) {
  const auto plan = Plan();
  EXPECT_TRUE(plan.questions.empty());
  const auto result = CopyToCard(plan, {});
  EXPECT_EQ(Card(), Expected(CopiedGame()));
  EXPECT_EQ(EndMessage(plan, result),
            "keen is on the card in dosbox/games/keen: 0 files replaced, 6 added, 0 kept.");
}

// Only a save's temporary file and a try's folder stay behind, known by their names' whole
// shape: a launch script the save wrote under a name of the same start goes, and so does a
// file of the game's that merely starts like a try's folder.
TEST_P(CardTest, WhatStaysBehindIsKnownByItsWholeName) {
  GameSettings settings = test::FullSettings();
  settings.GameName = ".orvandel-x";
  fs::rename(save_ / "keen.gpe", save_ / settings.GameName);
  fs::create_directory(save_ / "orvandel-try-Ab12Cd");
  WriteFile(save_ / "orvandel-try-Ab12Cd" / "dosbox.conf", "a try's");
  WriteFile(save_ / "orvandel-try-notes", "the game's notes");
  CopyToCard(Plan(settings), {});
  auto expected = CopiedGame();
  expected.erase("dosbox/games/keen/keen.gpe");
  expected["dosbox/games/keen/.orvandel-x"] = "file " + kScript;
  expected["dosbox/games/keen/orvandel-try-notes"] = "file the game's notes";
  EXPECT_EQ(Card(), Expected(expected));
}

TEST_P(CardTest, TheThreeFilesAreReplacedAndTheGamesOwnOnlyWhereAsked) {
  CopyToCard(Plan(), {});
  const fs::path game = root_ / "dosbox/games/keen";
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) Rewrite(game / name, "old\n");
  Rewrite(game / "DATA/LEVEL1.DAT", "the handheld's own level");
  WriteFile(game / "SAVEGAME.1", "a saved game");  // the card's alone: stays
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (game / "KEEN4E.EXE").c_str(), old, 0), 0);

  auto plan = Plan();
  EXPECT_EQ(plan.ChangedNames(), std::vector<std::string>{"DATA/LEVEL1.DAT"});
  const card::CardFile& level =
      *std::find_if(plan.files.begin(), plan.files.end(),
                    [](const card::CardFile& file) { return file.relative == "DATA/LEVEL1.DAT"; });
  EXPECT_EQ(level.size, kLevel.size());
  EXPECT_EQ(level.cardSize, std::string("the handheld's own level").size());
  auto kept = CopyToCard(plan, {});
  auto expected = Expected(CopiedGame());
  expected["dosbox/games/keen/SAVEGAME.1"] = "file a saved game";
  expected["dosbox/games/keen/DATA/LEVEL1.DAT"] = "file the handheld's own level";
  EXPECT_EQ(Card(), expected);
  EXPECT_EQ(EndMessage(plan, kept),
            "keen is on the card in dosbox/games/keen: 3 files replaced, 0 added, 1 kept, 2 "
            "unchanged.");
  struct stat st;
  ASSERT_EQ(::stat((game / "KEEN4E.EXE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);  // same bytes: not written again

  CopyOptions replace;
  replace.replaceChanged = true;
  EXPECT_EQ(EndMessage(plan, CopyToCard(Plan(), replace)),
            "keen is on the card in dosbox/games/keen: 1 file replaced, 0 added, 0 kept, 5 "
            "unchanged.");
  expected["dosbox/games/keen/DATA/LEVEL1.DAT"] = "file " + kLevel;
  EXPECT_EQ(Card(), expected);
}

void SetModified(const fs::path& file, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// The handheld's saved game is newer than the save folder's, the game's data older: only the
// older is replaced, whichever file the card spells in another case.
TEST_P(CardTest, ReplacingTheOlderKeepsTheCardsNewerVersions) {
  WriteFile(save_ / "SAVEGAM0.CK4", "saved at home");
  WriteFile(save_ / "EGAGRAPH.CK4", "graphics 1.4");
  constexpr std::time_t kHome = 1800000000;
  for (const auto& entry : fs::recursive_directory_iterator(save_)) {
    if (entry.is_regular_file()) SetModified(entry.path(), kHome - 7 * 86400);
  }
  CopyToCard(Plan(), {});
  const fs::path game = root_ / "dosbox/games/keen";
  Rewrite(game / "SAVEGAM0.CK4", "saved on the handheld, further");
  fs::remove(game / "EGAGRAPH.CK4");
  WriteFile(game / "egagraph.ck4", "graphics 1.0");
  SetModified(save_ / "SAVEGAM0.CK4", kHome);
  SetModified(save_ / "EGAGRAPH.CK4", kHome);
  SetModified(game / "SAVEGAM0.CK4", kHome + 3600);
  SetModified(game / "egagraph.ck4", kHome - 86400);

  auto plan = Plan();
  EXPECT_EQ(plan.ChangedNames(), (std::vector<std::string>{"egagraph.ck4", "SAVEGAM0.CK4"}));
  for (const card::CardFile& file : plan.files) {
    // Copied with the save folder's time, to FAT's 2 seconds (fusefat does not keep a time set
    // on a file it has renamed; the system's vfat driver does).
    if (file.state == card::CardFile::State::Same && GetParam() == Card::Folder) {
      EXPECT_LT(std::abs(file.cardModified - file.modified), 2'000'000'000) << file.relative;
    }
  }
  card::ReplaceOlder(plan.files);
  const auto result = CopyToCard(plan, {});
  EXPECT_EQ(result.keptNames, std::vector<std::string>{"SAVEGAM0.CK4"});
  EXPECT_EQ(ReadFile(game / "SAVEGAM0.CK4"), "saved on the handheld, further");
  EXPECT_EQ(ReadFile(game / "egagraph.ck4"), "graphics 1.4");

  // Chosen by hand: the newer one replaced too.
  plan = Plan();
  for (card::CardFile& file : plan.files) file.replace = file.relative == "SAVEGAM0.CK4";
  EXPECT_EQ(EndMessage(plan, CopyToCard(plan, {})),
            "keen is on the card in dosbox/games/keen: 1 file replaced, 0 added, 0 kept, 7 "
            "unchanged.");
  EXPECT_EQ(ReadFile(game / "SAVEGAM0.CK4"), "saved at home");
}

// FAT keeps times to 2 seconds, rounded down or up by the driver that wrote them.
TEST(WhichIsNewer, TimesLessThanTwoSecondsApartAreTheSame) {
  constexpr std::int64_t kS = 1'000'000'000;
  constexpr std::int64_t kAt = 1'800'000'001 * kS + 500'000'000;
  struct Case {
    std::int64_t card;
    card::Newer newer;
  } const cases[] = {
      {kAt, card::Newer::Neither},
      {kAt - 1 * kS, card::Newer::Neither},
      {kAt - 1'500'000'000, card::Newer::Neither},  // rounded down to the even second
      {kAt + 500'000'000, card::Newer::Neither},    // rounded up
      {kAt + 2 * kS - 1, card::Newer::Neither},
      {kAt - 2 * kS + 1, card::Newer::Neither},
      {kAt + 2 * kS, card::Newer::Card},
      {kAt - 2 * kS, card::Newer::SaveFolder},
      {kAt + 3600 * kS, card::Newer::Card},
      {kAt - 86400 * kS, card::Newer::SaveFolder},
      {0, card::Newer::SaveFolder},  // a card that keeps no times
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card::WhichIsNewer(kAt, c.card), c.newer) << (c.card - kAt) << " ns";
  }
}

TEST_P(CardTest, AFolderUnderAnotherCaseIsAskedAboutAndUsed) {
  fs::create_directories(root_ / "dosbox/GAMES");
  const auto plan = Plan();
  ASSERT_EQ(plan.questions.size(), 1u);
  EXPECT_EQ(plan.questions[0].kind, card::CardQuestion::Kind::FolderCase);
  EXPECT_EQ(plan.questions[0].text,
            "The card holds the folder dosbox/GAMES where the Game Directory says dosbox/games: "
            "the copy goes into dosbox/GAMES, but the handheld may look the path up as the launch "
            "script spells it.");
  CopyToCard(plan, {});
  EXPECT_EQ(Card(), Expected(CopiedGame("dosbox/GAMES/keen/"), "dosbox/GAMES"));
}

TEST_P(CardTest, AMissingEmulatorOrProgramIsAQuestion) {
  fs::remove(root_ / "dosbox" / "dosbox");
  GameSettings settings = test::FullSettings();
  settings.GameExe = "GONE.EXE /x";
  const auto plan = Plan(settings);
  ASSERT_EQ(plan.questions.size(), 2u);
  EXPECT_EQ(plan.questions[0].text,
            "The card holds no DOSBox at dosbox/dosbox: the launch script would not start.");
  EXPECT_EQ(plan.questions[1].text,
            "DOS would not find the Game Executable GONE.EXE in the save folder: the game would "
            "not start.");
}

// A copy stopped at any of its writes, as by a kill: each file of the card is the old one or
// the new one, never cut, and the next copy finishes, removing what the stopped one left.
TEST_P(CardTest, AKillAtAnyWriteLeavesEveryFileOldOrNew) {
  const fs::path game = root_ / "dosbox/games/keen";
  CopyToCard(Plan(), {});
  Rewrite(game / "DATA/LEVEL1.DAT", std::string(200000, 'o'));
  Rewrite(game / "dosbox.conf", "old\n");
  const auto before = Card();
  const auto after = Expected(CopiedGame());
  for (int stop = 1;; ++stop) {
    const int status = test::RunInChild([&] {
      CopyOptions options;
      options.replaceChanged = true;
      int writes = 0;
      options.beforeWrite = [&] {
        if (++writes == stop) ::raise(SIGKILL);
      };
      CopyToCard(PlanCardCopy(save_.string(), test::FullSettings(), root_.string()), options);
      return 0;
    });
    for (const auto& [name, bytes] : Card()) {
      if (fs::path(name).filename().string().starts_with(".orvandel-")) continue;
      EXPECT_TRUE(bytes == before.at(name) || bytes == after.at(name)) << name << " at " << stop;
    }
    if (status == 0) break;
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_LT(stop, 50);
  }
  CopyOptions options;
  options.replaceChanged = true;
  CopyToCard(Plan(), options);
  EXPECT_EQ(Card(), after);
}

TEST_P(CardTest, VerifyCatchesAByteChangedOnTheCard) {
  CopyOptions options;
  options.beforeReadBack = [](const std::string& written) {
    if (fs::file_size(written) != kLevel.size()) return;
    std::fstream file(written, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(1234);
    file.put('X');
  };
  try {
    CopyToCard(Plan(), options);
    FAIL() << "the changed byte went unseen";
  } catch (const CardCopyFailed& e) {
    EXPECT_STREQ(e.what(),
                 "DATA/LEVEL1.DAT on the card differs from the save folder's after writing: the "
                 "card or its reader may be failing");
    EXPECT_EQ(e.WhatIsLeft(),
              "keen is not complete on the card: its launch script was not copied, so the "
              "handheld does not show it. Copy to Card again to finish. No file was copied.");
  }
  auto expected = Expected({});
  expected.erase("dosbox/games/keen/DATA/LEVEL1.DAT");
  EXPECT_EQ(Card(), expected);  // the folders made, no file
}

TEST_P(CardTest, CancelStopsBetweenFilesAndSaysWhatIsOnTheCard) {
  CopyOptions options;
  int asked = 0;
  options.cancelled = [&] { return ++asked > 2; };
  const auto plan = Plan();
  const auto result = CopyToCard(plan, options);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(EndMessage(plan, result),
            "keen is not complete on the card: its launch script was not copied, so the handheld "
            "does not show it. Copy to Card again to finish. The copy was cancelled. "
            "DATA/LEVEL1.DAT and KEEN.LNK are on the card in dosbox/games/keen; KEEN4E.EXE, "
            "dosbox.conf, mapper.txt and keen.gpe are not.");
  auto expected = CopiedGame();
  for (const char* name : {"KEEN4E.EXE", "dosbox.conf", "mapper.txt", "keen.gpe"}) {
    expected.erase("dosbox/games/keen/" + std::string(name));
  }
  EXPECT_EQ(Card(), Expected(expected));
}

// Over an earlier copy: a cancel before the new launch script says the handheld still starts
// the earlier one; with the script unchanged, how many files are missing.
TEST_P(CardTest, ACopyCutShortSaysFirstWhetherTheGameIsComplete) {
  CopyToCard(Plan(), {});
  WriteFile(save_ / "DATA" / "LEVEL1.DAT", "a newer level");
  CopyOptions options;
  options.replaceChanged = true;
  options.cancelled = [] { return true; };
  auto plan = Plan();
  EXPECT_EQ(EndMessage(plan, CopyToCard(plan, options)),
            "keen is not complete on the card: 1 file was not copied, so it may not start. Copy "
            "to Card again to finish. The copy was cancelled. No file was copied in "
            "dosbox/games/keen; DATA/LEVEL1.DAT is not.");
  WriteFile(save_ / "keen.gpe", kScript + "# changed\n");
  plan = Plan();
  EXPECT_TRUE(EndMessage(plan, CopyToCard(plan, options))
                  .starts_with("keen is not complete on the card: its new launch script was not "
                               "copied, so the handheld still starts the game with the card's "
                               "earlier one. Copy to Card again to finish. The copy was "
                               "cancelled. No file was copied"));
}

// What a killed copy left anywhere in the game's folder goes with the next copy, even in a
// folder it writes nothing into; names of another shape stay.
TEST_P(CardTest, TemporariesOfAKilledCopyGoAnywhereInTheGameFolder) {
  const fs::path game = root_ / "dosbox/games/keen";
  fs::create_directories(game / "SAVES" / "OLD");
  const std::vector<fs::path> left{game / ".orvandel-Xy12Zw", game / "SAVES" / ".orvandel-a1b2c3",
                                   game / "SAVES" / "OLD" / ".orvandel-QQQQQQ"};
  for (const fs::path& file : left) WriteFile(file, "cut short");
  WriteFile(game / "SAVES" / ".orvandel-notours", "another shape");
  WriteFile(game / "SAVES" / "SLOT1.SAV", "the handheld's save");
  CopyToCard(Plan(), {});
  auto expected = Expected(CopiedGame());
  expected["dosbox/games/keen/SAVES"] = expected["dosbox/games/keen/SAVES/OLD"] = kFolder;
  expected["dosbox/games/keen/SAVES/.orvandel-notours"] = "file another shape";
  expected["dosbox/games/keen/SAVES/SLOT1.SAV"] = "file the handheld's save";
  EXPECT_EQ(Card(), expected);
}

// More files than one batch holds: a cancel in the second batch leaves on the card, and
// reports, every file before it, each byte for byte, and nothing after it.
TEST_P(CardTest, ACancelPastTheFirstBatchKeepsEveryFileBeforeIt) {
  for (int i = 0; i < 300; ++i) {
    const std::string name = "DATA/F" + std::to_string(1000 + i) + ".DAT";
    WriteFile(save_ / name, "bytes of " + name);
  }
  CopyOptions options;
  int asked = 0;
  options.cancelled = [&] { return ++asked > 280; };
  const auto result = CopyToCard(Plan(), options);
  ASSERT_TRUE(result.cancelled);
  ASSERT_EQ(result.copied.size(), 280u);
  ASSERT_EQ(result.notCopied.size(), 26u);
  std::map<std::string, std::string> expected{{"DATA", kFolder}};
  for (const std::string& name : result.copied) expected[name] = "file " + ReadFile(save_ / name);
  EXPECT_EQ(Snapshot(root_ / "dosbox/games/keen"), expected);  // no other file, no temporary
}

// A source that changed under the copy in its second batch: the first batch's files, named
// and not yet flushed when it stopped, are counted, and nothing else is on the card.
TEST_P(CardTest, AFailureInTheSecondBatchCountsTheFirstBatchsFiles) {
  for (int i = 0; i < 300; ++i) {
    const std::string name = "DATA/F" + std::to_string(1000 + i) + ".DAT";
    WriteFile(save_ / name, "bytes of " + name);
  }
  CopyOptions options;
  std::string grown;
  options.progress = [&](const card::CardProgress& p) {
    if (p.filesDone != 270 || !grown.empty()) return;
    grown = p.current;
    std::ofstream(save_ / grown, std::ios::app) << "more";
  };
  const auto plan = Plan();
  try {
    CopyToCard(plan, options);
    FAIL() << "the changed size went unseen";
  } catch (const CardCopyFailed& e) {
    EXPECT_EQ(std::string(e.what()), "While reading " + grown +
                                         " in the save folder: its size changed after the copy "
                                         "checked it.");
    EXPECT_NE(e.CopiedSentence().find(" and 246 more were copied; "), std::string::npos)
        << e.CopiedSentence();
  }
  const auto onCard = Snapshot(root_ / "dosbox/games/keen");
  EXPECT_EQ(onCard.size(), 257u);  // the 256 and DATA
  for (const auto& [name, bytes] : onCard) {
    EXPECT_FALSE(fs::path(name).filename().string().starts_with(".orvandel-")) << name;
  }
}

// A batch ends at 256 files or 32 MiB, whichever comes first: a failure in the last game file
// keeps on the card exactly the batches before its own. The save's game already holds three
// files (KEEN4E.EXE, KEEN.LNK, DATA/LEVEL1.DAT). The bounds are the copy's, not the card's:
// on the folder card only, where the table takes a second rather than minutes (the batches on
// a FAT card are met by the 300-file tests above).
TEST_P(CardTest, AFailureInTheLastFileKeepsTheBatchesBeforeIt) {
  if (GetParam() == Card::Fat) return;
  constexpr std::uint64_t kBatch = 32 << 20;
  const std::uint64_t small = 2 * std::string("MZ keen").size() + kLevel.size();
  struct Row {
    const char* name;
    std::vector<std::uint64_t> added;  // sizes of the files added to the game
    std::size_t kept;                  // game files on the card after the failure
  };
  const auto files = [](std::size_t n) { return std::vector<std::uint64_t>(n, 1); };
  const auto bytes = [&](std::int64_t past) {
    const std::uint64_t half = 16 << 20;
    return std::vector<std::uint64_t>{half, kBatch - half - small + past};
  };
  const Row rows[] = {
      {"only the three", {}, 0},      {"255 files", files(252), 0},
      {"256 files", files(253), 0},   {"257 files", files(254), 256},
      {"513 files", files(510), 512}, {"32 MiB less one", bytes(-1), 0},
      {"32 MiB", bytes(0), 0},        {"32 MiB and one", bytes(1), 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(root_ / "dosbox/games");
    WriteFile(save_ / "KEEN4E.EXE", "MZ keen");  // grown by the first row

    fs::remove_all(save_ / "MORE");
    fs::create_directories(save_ / "MORE");
    for (std::size_t i = 0; i < row.added.size(); ++i) {
      WriteFile(save_ / "MORE" / ("F" + std::to_string(1000 + i) + ".DAT"),
                std::string(row.added[i], static_cast<char>('a' + i % 26)));
    }
    const std::size_t game = row.added.size() + 3;
    CopyOptions options;
    std::string grown;
    options.progress = [&](const card::CardProgress& p) {
      if (p.filesDone + 1 != game || !grown.empty()) return;
      grown = p.current;
      std::ofstream(save_ / grown, std::ios::app) << "more";
    };
    EXPECT_THROW(CopyToCard(Plan(), options), CardCopyFailed);
    std::size_t kept = 0;
    for (const auto& [name, onCard] : Snapshot(root_ / "dosbox/games/keen")) {
      if (onCard == kFolder) continue;
      ++kept;
      EXPECT_NE(name, grown);
      EXPECT_TRUE(onCard == "file " + ReadFile(save_ / name)) << name;
    }
    EXPECT_EQ(kept, row.kept);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEachCard, CardTest, ::testing::Values(Card::Folder, Card::Fat),
                         ::testing::PrintToStringParamName());

// Refused before anything is written: the exact message, and the card as it was.
struct Refusal {
  const char* name;
  std::function<void(const fs::path& save)> make;
  std::string message;
};
void PrintTo(const Refusal& row, std::ostream* out) { *out << row.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, NothingIsWritten) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directories("card/dosbox");
  GetParam().make("save");
  const auto before = Snapshot("card");
  try {
    PlanCardCopy("save", test::FullSettings(), "card");
    FAIL() << "not refused";
  } catch (const CardRefused& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
  EXPECT_EQ(Snapshot("card"), before);
}

const std::string kLongName(200, 'n');

const Refusal kRefusals[] = {
    {"CaseClash",
     [](const fs::path& save) {
       WriteFile(save / "DATA/level1.dat", "x");
       WriteFile(save / "Keen4e.exe", "x");
     },
     "Nothing was copied.\nNames in one folder that differ only in case: on the card one would "
     "replace the other: DATA/LEVEL1.DAT with DATA/level1.dat and KEEN4E.EXE with Keen4e.exe"},
    {"ForbiddenCharacters",
     [](const fs::path& save) {
       for (const char* name : {"a:b", "why?", "tab\there", "\"q\"", "a|b", "a*", "<x>"}) {
         WriteFile(save / name, "x");
       }
     },
     "Nothing was copied.\nNames with a character FAT does not allow (\" * : < > ? \\ | or a "
     "control character): \"q\", <x>, a*, a:b, a|b, tab\\x09here and why?"},
    // Each would fail only at its rename, after the files before it were on the card.
    {"NotUtf8OrDel",
     [](const fs::path& save) {
       for (const char* name : {"\xC9.DAT", "ok\xFF", "A\x7F", "\xC3\x89.DAT"})
         WriteFile(save / name, "x");
     },
     "Nothing was copied.\nNames with a character FAT does not allow (\" * : < > ? \\ | or a "
     "control character): A\\x7F\nNames that are not UTF-8, which FAT's long names cannot hold: "
     "ok\\xFF and \\xC9.DAT"},
    {"DosDeviceNames",
     [](const fs::path& save) {
       for (const char* name :
            {"CON", "nul.dat", "AUX.TXT", "COM1", "DATA/LPT9.BIN", "CONFIG.SYS"}) {
         WriteFile(save / name, "x");
       }
       fs::create_directory(save / "prn");
     },
     "Nothing was copied.\nDOS device names (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with "
     "any extension), which DOS and DOSBox never open as files: AUX.TXT, COM1, CON, "
     "DATA/LPT9.BIN, nul.dat and prn"},
    {"CaseClashBeyondAscii",
     [](const fs::path& save) {
       for (const char* name : {"\xC3\x89.DAT", "\xC3\xA9.DAT", "\xD0\x9F\xD0\xA0\xD0\x98.TXT",
                                "\xD0\xBF\xD1\x80\xD0\xB8.txt", "\xC3\x9F.DAT", "SS.DAT"}) {
         WriteFile(save / name, "x");
       }
     },
     "Nothing was copied.\nNames in one folder that differ only in case: on the card one would "
     "replace the other: \xC3\x89.DAT with \xC3\xA9.DAT and \xD0\x9F\xD0\xA0\xD0\x98.TXT with "
     "\xD0\xBF\xD1\x80\xD0\xB8.txt"},
    {"TrailingDotOrBlank",
     [](const fs::path& save) {
       fs::create_directory(save / "dir.");
       WriteFile(save / "blank ", "x");
     },
     "Nothing was copied.\nNames ending in a dot or a blank, which FAT does not keep: blank  and "
     "dir."},
    {"TenThenHowManyMore",
     [](const fs::path& save) {
       for (char c = 'a'; c <= 'l'; ++c) WriteFile(save / (std::string(1, c) + "?"), "x");
     },
     "Nothing was copied.\nNames with a character FAT does not allow (\" * : < > ? \\ | or a "
     "control character): a?, b?, c?, d?, e?, f?, g?, h?, i?, j? and 2 more"},
    {"PathTooLong",
     [](const fs::path& save) {
       fs::create_directory(save / kLongName);
       WriteFile(save / kLongName / std::string(40, 'f'), "x");  // 18 + 201 + 40 > 256
       WriteFile(save / std::string(237, 'k'), "x");             // 18 + 237 = 255: fits
     },
     "Nothing was copied.\nPaths longer than FAT allows (256 characters below the card root, 255 "
     "a name): " +
         kLongName + "/" + std::string(40, 'f')},
    {"OverFourGibibytes",
     [](const fs::path& save) {
       std::filesystem::resize_file(save / "DATA/LEVEL1.DAT", 0x100000000ull);  // sparse
     },
     "Nothing was copied.\nFiles larger than FAT can hold (4 GiB less one byte): DATA/LEVEL1.DAT"},
    {"LinkOutOfTheFolder",
     [](const fs::path& save) {
       WriteFile("outside", "x");
       fs::create_symlink(fs::absolute("outside"), save / "OUT.LNK");
       fs::create_symlink("DATA", save / "DIR.LNK");
     },
     "Nothing was copied.\nLinks that do not lead to a file inside the save folder: DIR.LNK and "
     "OUT.LNK"},
    {"NeitherFileNorFolder",
     [](const fs::path& save) { ASSERT_EQ(::mkfifo((save / "DATA/PIPE").c_str(), 0644), 0); },
     "Nothing was copied.\nEntries that are neither files nor folders: DATA/PIPE"},
    {"FileAndFolderCrossed",
     [](const fs::path&) {
       fs::create_directories("card/dosbox/games/keen/keen4e.exe");
       WriteFile("card/dosbox/games/keen/DATA", "the card's file");
     },
     "Nothing was copied. Where the save folder has a file the card holds a folder, or the other "
     "way round: DATA and keen4e.exe."},
    {"GameDirectoryIsAFileOnTheCard",
     [](const fs::path&) { WriteFile("card/dosbox/Games", "the card's file"); },
     "dosbox/Games on the card is not a folder."},
};

INSTANTIATE_TEST_SUITE_P(Rules, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(CardRoot, AMissingFileOrReadOnlyRootIsRefused) {
  test::ScratchDir dir;
  ::chmod(dir.path().c_str(), 0755);  // for the ordinary user below
  MakeSave("save");
  WriteFile("file", "x");
  fs::create_directory("locked");
  ::chmod("locked", 0555);
  const auto refusal = [](const std::string& root) {
    try {
      PlanCardCopy("save", test::FullSettings(), root);
    } catch (const CardRefused& e) {
      return std::string(e.what());
    }
    return std::string("not refused");
  };
  EXPECT_EQ(refusal("gone"), "The card gone cannot be used: No such file or directory.");
  EXPECT_EQ(refusal("file"), "The card file is not a folder.");
  // Root writes anywhere: an ordinary user is refused for real.
  EXPECT_EQ(test::RunInChild(
                [&] {
                  return refusal("locked") ==
                                 "The card locked may not be written: Permission "
                                 "denied."
                             ? 0
                             : 1;
                },
                true),
            0);
  GameSettings outside = test::FullSettings();
  outside.GameDir = "../../elsewhere";
  fs::create_directory("card");
  try {
    PlanCardCopy("save", outside, "card");
    ADD_FAILURE() << "not refused";
  } catch (const CardRefused& e) {
    EXPECT_STREQ(e.what(),
                 "The DosBox Directory and the Game Directory must stay on the card: "
                 "dosbox/../../elsewhere holds \"..\".");
  }
}

TEST(CardRoot, AReadOnlyFatCardIsRefused) {
  if (!test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  test::FatCard card(dir.path(), 40 * 1024, test::FatCard::Mode::ReadOnly);
  try {
    PlanCardCopy("save", test::FullSettings(), card.root().string());
    FAIL() << "not refused";
  } catch (const CardRefused& e) {
    EXPECT_EQ(e.what(), "The card " + card.root().string() + " is read-only.");
  }
}

// A card of known size: a small memory file system in a mount namespace of the child's own.
TEST(CardSpace, TheBytesRoundedToClustersMustFit) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directory("card");
  const int status = test::RunInChild([] {
    if (!test::IntoUserNamespace(CLONE_NEWNS)) return 90;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("card", "card", "tmpfs", 0, "size=256k") != 0) {
      return 91;
    }
    try {
      PlanCardCopy("save", test::FullSettings(), "card");
    } catch (const CardRefused& e) {
      // Four folders and five small files of a 4096-byte cluster each, and 300,000 bytes in
      // 74 clusters: 339,968 bytes.
      if (std::string(e.what()) == "The card has 262.1 kB free; the copy needs 340.0 kB.") return 0;
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
    return 1;
  });
  if (status == 90 || status == 91) GTEST_SKIP() << "this system gives no private mount";
  EXPECT_EQ(status, 0);
}

// The FAT driver knows no free space: the copy goes ahead, and a full card stops it with the
// system's reason, the file that was being written absent.
TEST(FatCard, AFullCardStopsTheCopyWithNoCutFile) {
  if (!test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  WriteFile("save/BIG.DAT", std::string(36 << 20, 'b'));
  test::FatCard card(dir.path(), 34000);
  fs::create_directories(card.root() / "dosbox");
  const auto plan = PlanCardCopy("save", test::FullSettings(), card.root().string());
  EXPECT_FALSE(plan.spaceKnown);
  try {
    CopyToCard(plan, {});
    FAIL() << "a full card went unseen";
  } catch (const CardCopyFailed& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "While copying to " + (card.root() / "dosbox/games/keen/BIG.DAT").string() + ": "))
        << e.what();
    EXPECT_EQ(e.CopiedSentence(), "No file was copied.");
  }
  EXPECT_EQ(Snapshot(card.root() / "dosbox/games/keen"),
            (std::map<std::string, std::string>{{"DATA", kFolder}}));
}

// The card pulled out of its reader while a file is being written: the message names that
// file, and the files reported as copied are the ones durably on the card before it. The
// game's files go in one batch, named on the card together; the three files follow in
// another.
TEST(FatCard, APulledCardStopsTheCopyAndReportsOnlyWhatWasCopied) {
  if (!test::FatCard::Usable()) return;
  const struct {
    std::string pulledAt, copied;
  } rows[] = {
      {"KEEN4E.EXE", "No file was copied."},
      {"dosbox.conf",
       "DATA/LEVEL1.DAT, KEEN.LNK and KEEN4E.EXE were copied; dosbox.conf, mapper.txt and "
       "keen.gpe were not."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pulledAt);
    test::ScratchDir dir;
    MakeSave("save");
    test::FatCard card(dir.path());
    fs::create_directories(card.root() / "dosbox");
    const auto plan = PlanCardCopy("save", test::FullSettings(), card.root().string());
    CopyOptions options;
    options.progress = [&](const card::CardProgress& p) {
      if (p.current == row.pulledAt) card.Pull();
    };
    try {
      CopyToCard(plan, options);
      ADD_FAILURE() << "a pulled card went unseen";
    } catch (const CardCopyFailed& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(
          "While copying to " + (card.root() / "dosbox/games/keen" / row.pulledAt).string() + ": "))
          << e.what();
      EXPECT_EQ(e.CopiedSentence(), row.copied);
    }
  }
}

// A name FAT takes but this driver refuses at the rename, past the first batch: the files
// named before it in its batch are on the card, and the message counts them.
TEST(FatCard, ARenameRefusedByTheDriverCountsEveryFileOnTheCard) {
  if (!test::FatCard::Usable()) return;
  test::ScratchDir dir;
  MakeSave("save");
  fs::remove_all("save/DATA");
  fs::remove("save/KEEN.LNK");
  fs::remove("save/KEEN4E.EXE");
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    WriteFile(fs::path("save") / name, "x");
  }
  WriteFile("save/\xC3\x89.DAT", "x");  // after the 300 in the listing's order
  test::FatCard card(dir.path());
  fs::create_directories(card.root() / "dosbox");
  const auto plan = PlanCardCopy("save", test::FullSettings(), card.root().string());
  try {
    CopyToCard(plan, {});
    FAIL() << "the driver took the name";
  } catch (const CardCopyFailed& e) {
    EXPECT_EQ(e.what(), "While copying to " +
                            (card.root() / "dosbox/games/keen/\xC3\x89.DAT").string() +
                            ": Operation not permitted");
    EXPECT_EQ(e.CopiedSentence(),
              "F000.DAT, F001.DAT, F002.DAT, F003.DAT, F004.DAT, F005.DAT, F006.DAT, F007.DAT, "
              "F008.DAT, F009.DAT and 290 more were copied; \xC3\x89.DAT, dosbox.conf, mapper.txt "
              "and keen.gpe were not.");
  }
  EXPECT_EQ(test::Names(card.root() / "dosbox/games/keen").size(), 300u);
}

}  // namespace
}  // namespace orvandel
