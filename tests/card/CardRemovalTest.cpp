// SPDX-License-Identifier: GPL-3.0-or-later
// Removing one game from a card, and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "card/CardGamesFixture.h"
#include "card/CardPlan.h"
#include "library/CardGames.h"
#include "library/CardRemoval.h"
#include "support/ChildProcess.h"
#include "support/FolderSnapshot.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using library::RemoveCardGame;
using test::CardKind;
using test::WriteFile;

const std::string kKeen = "dosbox/games/keen";
const std::string kWolf = "dosbox/games/wolf";

// The snapshot without what lies at or below folder.
std::map<std::string, std::string> Without(std::map<std::string, std::string> snapshot,
                                           const std::string& folder) {
  std::erase_if(snapshot, [&](const auto& entry) {
    return entry.first == folder || entry.first.starts_with(folder + "/");
  });
  return snapshot;
}

class RemovalTest : public ::testing::TestWithParam<CardKind> {
 protected:
  void SetUp() override {
    if (!card_.usable()) return;
    test::PutGame(card_.root(), kKeen);
    test::PutGame(card_.root(), kWolf, "wolf.gpe");
  }
  std::string Root() const { return card_.root().string(); }
  test::ScratchCard card_{GetParam()};
};

TEST_P(RemovalTest, OneGamesFolderGoesAndNothingElse) {
  if (!card_.usable()) return;
  const auto before = test::Snapshot(card_.root());
  const auto removed = RemoveCardGame(Root(), kKeen);
  EXPECT_EQ(library::RemovedMessage(removed),
            "Removed dosbox/games/keen from the card: 5 files, " +
                card::ByteText(test::kGoldenConf.size() + test::kGoldenScript.size() +
                               test::kGoldenMapper.size() + 7 + test::kGameLevel.size()) +
                ".");
  EXPECT_TRUE(test::Snapshot(card_.root()) == Without(before, kKeen));
}

TEST_P(RemovalTest, ACutRemovalLeavesAFolderTheNextCheckListsAndTouchesNothingElse) {
  if (!card_.usable()) return;
  const auto others = Without(test::Snapshot(card_.root()), kKeen);
  for (int stop = 1;; ++stop) {
    const int status = test::RunInChild([&] {
      library::RemovalOptions options;
      int removals = 0;
      options.beforeRemoval = [&] {
        if (++removals == stop) ::raise(SIGKILL);
      };
      try {
        RemoveCardGame(Root(), kKeen, options);
      } catch (const library::RemovalRefused&) {
        return 1;
      }
      return 0;
    });
    EXPECT_TRUE(Without(test::Snapshot(card_.root()), kKeen) == others) << "at " << stop;
    if (status == 0) break;
    // Cut between its last file and itself: an empty folder, no game's any more.
    if (status == 1) {
      ASSERT_TRUE(fs::is_empty(card_.root() / kKeen)) << "at " << stop;
      fs::remove(card_.root() / kKeen);
      break;
    }
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_LT(stop, 20);
    // What is left holds the launch script, so the check lists it; else nothing is left.
    const auto games = library::FindCardGames(Root());
    const bool listed = std::any_of(games.begin(), games.end(),
                                    [](const auto& game) { return game.folder == kKeen; });
    const fs::path keen = card_.root() / kKeen;
    EXPECT_TRUE(listed || !fs::exists(keen) || fs::is_empty(keen)) << "at " << stop;
  }
  EXPECT_FALSE(fs::exists(card_.root() / kKeen));
}

INSTANTIATE_TEST_SUITE_P(OnEachCard, RemovalTest,
                         ::testing::Values(CardKind::Folder, CardKind::Fat));

struct Refusal {
  const char* name;
  std::function<void(const fs::path& root)> make;
  std::string folder;
  std::string message;
};

const Refusal kRefusals[] = {
    {"NoScriptAtItsTop", [](const fs::path&) {}, kKeen + "/DATA",
     "Nothing was removed: dosbox/games/keen/DATA holds no launch script at its top."},
    {"AnotherGameBelow",
     [](const fs::path& root) { test::PutGame(root, kKeen + "/DATA/ep2", "ep2.gpe"); }, kKeen,
     "Nothing was removed: another game lies below dosbox/games/keen, in "
     "dosbox/games/keen/DATA/ep2."},
    {"TheEmulatorsFolder",
     [](const fs::path& root) {
       // A game moved by hand out of the emulator's folder, whose own menu script stays.
       test::PutGame(root, "moved", "doom.gpe");
       WriteFile(root / "moved/doom.gpe",
                 "#! /bin/sh\nDIRROOT=/mnt/sd/emu\nDIRGAME=${DIRROOT}/doom\ncd ${DIRGAME}\n");
       fs::create_directories(root / "emu");
       WriteFile(root / "emu/menu.gpe", "#!/bin/sh\n./dosbox\n");
     },
     "emu",
     "Nothing was removed: the launch script moved/doom.gpe names emu as its DIRROOT, the folder "
     "of the DOSBox it starts."},
    {"Parent", [](const fs::path&) {}, "dosbox/games/keen/..",
     "Nothing was removed: dosbox/games/keen/.. leaves the card: it holds \"..\"."},
    {"Absolute", [](const fs::path&) {}, "/tmp",
     "Nothing was removed: /tmp is not a folder below the card root."},
    {"Root", [](const fs::path&) {}, ".",
     "Nothing was removed: the card root is not one game's folder."},
    {"Missing", [](const fs::path&) {}, "dosbox/games/doom",
     "Nothing was removed: The card holds no folder dosbox/games/doom: No such file or "
     "directory."},
    {"LinkOnTheWay",
     [](const fs::path& root) { fs::create_directory_symlink("dosbox/games", root / "games"); },
     "games/keen",
     "Nothing was removed: games on the card is a link: nothing is followed through one."},
    {"AFifoInside",
     [](const fs::path& root) { ::mkfifo((root / kKeen / "DATA/pipe").c_str(), 0600); }, kKeen,
     "Nothing was removed: dosbox/games/keen/DATA/pipe is a FIFO, neither a file nor a folder."},
    {"ASocketInside",
     [](const fs::path& root) {
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       const std::string path = (root / kKeen / "sock").string();
       path.copy(address.sun_path, sizeof address.sun_path - 1);
       ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
       ::close(fd);
     },
     kKeen,
     "Nothing was removed: dosbox/games/keen/sock is a socket, neither a file nor a folder."},
};

class RefusedRemoval : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedRemoval, NothingIsRemoved) {
  test::ScratchCard card(CardKind::Folder);
  test::PutGame(card.root(), kKeen);
  GetParam().make(card.root());
  const auto before = test::Snapshot(card.root());
  try {
    RemoveCardGame(card.root().string(), GetParam().folder);
    ADD_FAILURE() << "removed";
  } catch (const library::RemovalRefused& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
  EXPECT_TRUE(test::Snapshot(card.root()) == before);
}

INSTANTIATE_TEST_SUITE_P(Rules, RefusedRemoval, ::testing::ValuesIn(kRefusals),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(CardRemoval, ALinkGoesItselfAndWhatItLeadsToStays) {
  test::ScratchCard card(CardKind::Folder);
  test::PutGame(card.root(), kKeen);
  test::PutGame(card.root(), kWolf, "wolf.gpe");
  fs::create_symlink("../../wolf/KEEN4E.EXE", card.root() / kKeen / "DATA/WOLF.EXE");
  fs::create_directory_symlink("../wolf", card.root() / kKeen / "WOLF");
  const auto others = Without(test::Snapshot(card.root()), kKeen);
  RemoveCardGame(card.root().string(), kKeen);
  EXPECT_TRUE(test::Snapshot(card.root()) == others);
}

TEST(CardRemoval, AMountPointInsideOrOnTheWayIsRefused) {
  test::ScratchCard card(CardKind::Folder);
  if (!test::FatCard::Usable()) return;
  test::PutGame(card.root(), kKeen);
  test::FatCard inside(card.root() / kKeen / "DATA");
  test::FatCard other(card.root() / "other");
  test::PutGame(other.root(), "dosbox/game", "game.gpe");
  const struct {
    std::string folder, message;
  } rows[] = {
      {kKeen,
       "Nothing was removed: dosbox/games/keen/DATA/card is another file system mounted "
       "there."},
      {"other/card/dosbox/game",
       "Nothing was removed: other/card is on another file system than the card's."},
  };
  // The drivers' logs grow meanwhile: the games' files are compared.
  const auto keen = test::Snapshot(card.root() / kKeen / "DATA/card");
  const auto game = test::Snapshot(other.root());
  for (const auto& row : rows) {
    try {
      RemoveCardGame(card.root().string(), row.folder);
      ADD_FAILURE() << row.folder;
    } catch (const library::RemovalRefused& e) {
      EXPECT_EQ(e.what(), row.message);
    }
  }
  EXPECT_TRUE(test::Snapshot(card.root() / kKeen / "DATA/card") == keen);
  EXPECT_TRUE(test::Snapshot(other.root()) == game);
  EXPECT_TRUE(fs::exists(card.root() / kKeen / "keen.gpe"));
}

TEST(CardRemoval, ACardPulledMidRemovalStopsItAndTouchesNothingElse) {
  test::ScratchCard card(CardKind::Fat);
  if (!card.usable()) return;
  test::PutGame(card.root(), kKeen);
  test::PutGame(card.root(), kWolf, "wolf.gpe");
  library::RemovalOptions options;
  int removals = 0;
  options.beforeRemoval = [&] {
    if (++removals == 3) card.fat()->Pull();
  };
  try {
    RemoveCardGame(card.root().string(), kKeen, options);
    ADD_FAILURE() << "a pulled card went unseen";
  } catch (const library::RemovalFailed& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("The removal of dosbox/games/keen stopped: "))
        << e.what();
  }
  // The image read by the file system checker, not the driver: wolf whole, keen's script kept.
  const fs::path log = card.dir() / "fsck.log";
  test::RunProgram({"fsck.vfat", "-n", "-l", (card.dir() / "card.img").string()}, card.dir(), {},
                   log);
  const std::string listing = test::ReadFile(log);
  for (const char* file :
       {"/dosbox/games/wolf/wolf.gpe", "/dosbox/games/wolf/DATA/LEVEL1.DAT",
        "/dosbox/games/wolf/KEEN4E.EXE", "/dosbox/dosbox", "/dosbox/games/keen/keen.gpe"}) {
    EXPECT_NE(listing.find(file), std::string::npos) << file << " in\n" << listing;
  }
}

}  // namespace
}  // namespace orvandel
