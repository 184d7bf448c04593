// SPDX-License-Identifier: GPL-3.0-or-later
// The copy reads exactly the files the plan saw: an entry of the save folder swapped after the
// plan (for a link out of it, a FIFO, a device) is refused by name, and nothing but the save's
// own bytes ever reaches the card, however the swap meets the copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const std::string kGame(3 << 20, 'G');  // past one chunk: read in several
const std::string kLevel = "the level's bytes";
const std::string kSecret = "-----BEGIN PRIVATE KEY----- the victim's";

// Each way an entry is swapped: made beside the save as "other", then exchanged with the
// entry in one step, as often as the race wants.
struct Swap {
  const char* name;
  const char* entry;    // in the save folder
  const char* refused;  // the file the copy refuses by name; null: it copies the planned one
  bool race;            // false where the entry swapped in is the save's own to copy
  std::function<void(const fs::path& dir, const fs::path& other)> make;
};

const Swap kSwaps[] = {
    {"LinkInsideToSecret", "LINK.DAT", nullptr, true,
     [](const fs::path& dir, const fs::path& other) { fs::create_symlink(dir / "secret", other); }},
    {"FileToLinkToSecret", "GAME.DAT", "GAME.DAT", true,
     [](const fs::path& dir, const fs::path& other) { fs::create_symlink(dir / "secret", other); }},
    {"FolderToLinkToPrivateFolder", "DATA", "DATA/LEVEL.DAT", true,
     [](const fs::path& dir, const fs::path& other) { fs::create_symlink(dir / "ssh", other); }},
    {"FileToFifo", "GAME.DAT", "GAME.DAT", true,
     [](const fs::path&, const fs::path& other) { ASSERT_EQ(::mkfifo(other.c_str(), 0644), 0); }},
    {"FileToLinkToDevZero", "GAME.DAT", "GAME.DAT", true,
     [](const fs::path&, const fs::path& other) { fs::create_symlink("/dev/zero", other); }},
    {"FileToAnotherFile", "GAME.DAT", "GAME.DAT", false,
     [](const fs::path& dir, const fs::path& other) { fs::copy_file(dir / "secret", other); }},
};
void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

bool Exchange(const fs::path& a, const fs::path& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

class SourceSwapTest : public ::testing::TestWithParam<Swap> {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "dosbox");
    WriteFile(root_ / "dosbox" / "dosbox", "an emulator");
    fs::create_directories(save_ / "DATA");
    WriteFile(save_ / "GAME.DAT", kGame);
    WriteFile(save_ / "DATA" / "LEVEL.DAT", kLevel);
    fs::create_symlink("GAME.DAT", save_ / "LINK.DAT");
    WriteFile(dir_.path() / "secret", kSecret);
    fs::permissions(dir_.path() / "secret", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir_.path() / "ssh");
    WriteFile(dir_.path() / "ssh" / "LEVEL.DAT", kSecret);
    GetParam().make(dir_.path(), other_);
  }

  card::CardPlan Plan() {
    return card::PlanCardCopy(save_.string(), test::FullSettings(), root_.string());
  }
  fs::path Entry() const { return save_ / GetParam().entry; }

  // Every file of the card's game folder holds the save's own bytes for its name.
  std::string Stranger() const {
    const std::map<std::string, std::string> planned{
        {"GAME.DAT", kGame}, {"LINK.DAT", kGame}, {"DATA/LEVEL.DAT", kLevel}};
    if (!fs::exists(root_ / "dosbox/games/keen")) return {};
    for (const auto& [name, what] : test::Snapshot(root_ / "dosbox/games/keen")) {
      if (!what.starts_with("file ")) continue;
      const auto known = planned.find(name);
      if (known == planned.end() || known->second != what.substr(5)) return name;
    }
    return {};
  }

  test::ScratchDir dir_;
  fs::path save_ = dir_.path() / "save";
  fs::path other_ = dir_.path() / "other";
  fs::path root_ = dir_.path() / "card";
};

// Swapped once between the plan and the copy: refused by name, and nothing of the stranger on
// the card.
TEST_P(SourceSwapTest, AnEntrySwappedAfterThePlanIsRefusedByName) {
  const auto plan = Plan();
  ASSERT_TRUE(Exchange(other_, Entry()));
  const char* refused = GetParam().refused;
  // In a child with a watchdog: a copy that opens a FIFO waits for good.
  const int status = test::RunInChild(
      [&] {
        try {
          card::CopyToCard(plan, {});
          return refused ? 1 : 0;
        } catch (const card::CardCopyFailed& e) {
          std::fprintf(stderr, "%s\n", e.what());
          const std::string expected =
              "While reading " + std::string(refused ? refused : "") + " in the save folder: ";
          return refused && std::string(e.what()).starts_with(expected) ? 0 : 2;
        }
      },
      false, 60);
  EXPECT_EQ(status, 0) << (status == 1   ? "the swapped entry was copied"
                           : status == 2 ? "not refused by the name expected"
                                         : "the copy hung or failed otherwise");
  EXPECT_EQ(Stranger(), "");
}

// A child swaps the entry back and forth while copies run: each copy is refused, fails or
// copies the save's own bytes, and none hangs (the watchdog ends one that does).
// Where the entry swapped in is a stranger's: the save's own would be copied as planned.
class SourceRaceTest : public SourceSwapTest {};
std::vector<Swap> Races() {
  std::vector<Swap> races;
  for (const Swap& swap : kSwaps) {
    if (swap.race) races.push_back(swap);
  }
  return races;
}

TEST_P(SourceRaceTest, NothingButThePlannedBytesLandsWhileTheEntryFlips) {
  const pid_t flipper = ::fork();
  ASSERT_GE(flipper, 0);
  if (flipper == 0) {
    for (;;) Exchange(other_, Entry());
  }
  const int status = test::RunInChild(
      [&] {
        for (int i = 0; i < 40; ++i) {
          try {
            card::CopyToCard(Plan(), {});
          } catch (const card::CardRefused&) {
          } catch (const card::CardCopyFailed&) {
          }
          if (const std::string name = Stranger(); !name.empty()) {
            std::fprintf(stderr, "copy %d put a stranger's bytes in %s\n", i, name.c_str());
            return 1;
          }
          fs::remove_all(root_ / "dosbox/games");
        }
        return 0;
      },
      false, 120);
  ::kill(flipper, SIGKILL);
  ::waitpid(flipper, nullptr, 0);
  EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "a copy hung" : "a stranger's bytes landed");
}

INSTANTIATE_TEST_SUITE_P(EachSwap, SourceSwapTest, ::testing::ValuesIn(kSwaps),
                         [](const auto& instance) { return std::string(instance.param.name); });
INSTANTIATE_TEST_SUITE_P(EachSwap, SourceRaceTest, ::testing::ValuesIn(Races()),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace orvandel
