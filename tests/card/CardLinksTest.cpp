// SPDX-License-Identifier: GPL-3.0-or-later
// Links on the card: a FAT card holds none, so below its root the copy follows none, whoever
// made it. The other user is real: a child of a root test process that takes its uid.
#include <fcntl.h>
#include <grp.h>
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
using card::CardCopyFailed;
using card::CardRefused;
using card::CopyToCard;
using card::PlanCardCopy;
using test::Snapshot;
using test::WriteFile;

constexpr uid_t kVictim = 65532;
constexpr uid_t kNobody = 65534;

bool BecomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// The save folder of keen, with its launch script under the given name.
void MakeSave(const fs::path& save, const std::string& script = "keen.gpe") {
  fs::create_directories(save / "DATA");
  WriteFile(save / "dosbox.conf", test::Fixture("output/golden/full/dosbox.conf"));
  WriteFile(save / script, test::Fixture("output/golden/full/keen.gpe"));
  WriteFile(save / "mapper.txt", test::Fixture("output/golden/full/mapper.txt"));
  WriteFile(save / "KEEN4E.EXE", "MZ keen");
  WriteFile(save / "DATA/LEVEL1.DAT", std::string(100000, 'L'));
}

// The plan and the copy; "copied" or what refused or stopped them.
std::string Copy(const fs::path& save, const GameSettings& settings, const fs::path& card,
                 bool replaceChanged = false) {
  try {
    const auto plan = PlanCardCopy(save.string(), settings, card.string());
    card::CopyOptions options;
    options.replaceChanged = replaceChanged;
    CopyToCard(plan, options);
  } catch (const CardRefused& e) {
    return std::string("refused: ") + e.what();
  } catch (const CardCopyFailed& e) {
    return std::string("failed: ") + e.what();
  }
  return "copied";
}

// The user's own links on the card, made by the row below the card root: refused by the plan,
// by name, before anything is written, and nothing outside the card changes.
struct OwnLink {
  const char* what;
  std::function<void(const fs::path& card, const fs::path& home)> make;
  std::string refusal;
};
void PrintTo(const OwnLink& row, std::ostream* out) { *out << row.what; }

class OwnLinks : public ::testing::TestWithParam<OwnLink> {};

TEST_P(OwnLinks, AreRefusedByThePlanAndNothingOutsideTheCardChanges) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directories("home/other");
  WriteFile("home/.bashrc", "the user's own\n");
  fs::create_directories("card/dosbox/games/keen");
  WriteFile("card/dosbox/dosbox", "an emulator");
  GetParam().make(fs::absolute("card"), fs::absolute("home"));
  const auto before = Snapshot(".");
  EXPECT_EQ(Copy("save", test::FullSettings(), "card"), "refused: " + GetParam().refusal);
  EXPECT_EQ(Snapshot("."), before);
}

const OwnLink kOwnLinks[] = {
    {"AGameFileLeadingToTheUsersBashrc",
     [](const fs::path& card, const fs::path& home) {
       fs::create_symlink(home / ".bashrc", card / "dosbox/games/keen/dosbox.conf");
     },
     "Nothing was copied.\ndosbox/games/keen/dosbox.conf is a link: a card holds none; it is not "
     "followed."},
    {"AFolderOnTheWay",
     [](const fs::path& card, const fs::path& home) {
       fs::rename(card / "dosbox/games", home / "other/games");
       fs::create_directory_symlink(home / "other/games", card / "dosbox/games");
     },
     "dosbox/games is a link: a card holds none; it is not followed."},
    {"TheGameFolderLeadingInsideTheCard",
     [](const fs::path& card, const fs::path&) {
       fs::rename(card / "dosbox/games/keen", card / "keen");
       fs::create_directory_symlink("../../keen", card / "dosbox/games/keen");
     },
     "dosbox/games/keen is a link: a card holds none; it is not followed."},
    {"AFolderOfTheGame",
     [](const fs::path& card, const fs::path& home) {
       fs::create_directory_symlink(home / "other", card / "dosbox/games/keen/DATA");
     },
     "Nothing was copied.\ndosbox/games/keen/DATA is a link: a card holds none; it is not "
     "followed."},
    {"DanglingAndUnderAnotherCase",
     [](const fs::path& card, const fs::path& home) {
       fs::create_symlink(home / "absent.exe", card / "dosbox/games/keen/keen4e.exe");
       fs::create_symlink(home / ".bashrc", card / "dosbox/games/keen/MAPPER.TXT");
     },
     "Nothing was copied.\ndosbox/games/keen/keen4e.exe and dosbox/games/keen/MAPPER.TXT are "
     "links: a card holds none; they are not followed."},
};

INSTANTIATE_TEST_SUITE_P(OnTheCard, OwnLinks, ::testing::ValuesIn(kOwnLinks),
                         [](const auto& instance) { return std::string(instance.param.what); });

// Made between the plan and the copy: the copy walks the card again, by descriptors.
TEST(OwnLinks, MadeAfterThePlanAreNotFollowedByTheCopy) {
  const struct {
    const char* what;
    std::function<void()> make;
    std::string failure;
  } rows[] = {
      {"TheGameFolder",
       [] {
         fs::rename("card/dosbox/games/keen", "home/other/keen");
         fs::create_directory_symlink(fs::absolute("home/other/keen"), "card/dosbox/games/keen");
       },
       "failed: dosbox/games/keen is a link: a card holds none; it is not followed."},
      {"AFileOfTheGame",
       [] {
         fs::remove("card/dosbox/games/keen/KEEN4E.EXE");
         fs::create_symlink(fs::absolute("home/.bashrc"), "card/dosbox/games/keen/KEEN4E.EXE");
       },
       "failed: While copying to card/dosbox/games/keen/KEEN4E.EXE: A link: a card holds none; "
       "it is not followed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    test::ScratchDir dir;
    MakeSave("save");
    fs::create_directories("home/other");
    WriteFile("home/.bashrc", "the user's own\n");
    fs::create_directories("card/dosbox/games/keen");
    WriteFile("card/dosbox/games/keen/KEEN4E.EXE", "MZ an older keen");
    const auto plan = PlanCardCopy("save", test::FullSettings(), "card");
    row.make();
    const auto home = Snapshot("home");
    card::CopyOptions options;
    options.replaceChanged = true;
    try {
      CopyToCard(plan, options);
      ADD_FAILURE() << "copied";
    } catch (const CardCopyFailed& e) {
      EXPECT_EQ(std::string("failed: ") + e.what(), row.failure);
    }
    EXPECT_EQ(Snapshot("home"), home);
  }
}

// The card root itself is resolved once, through the user's own link, as a save resolves a
// name; only what is below it follows no link.
TEST(OwnLinks, TheCardRootIsReachedThroughTheUsersOwnLink) {
  test::ScratchDir dir;
  MakeSave("save");
  fs::create_directories("media/card/dosbox");
  fs::create_directory_symlink("media/card", "card");
  EXPECT_EQ(Copy("save", test::FullSettings(), "card"), "copied");
  EXPECT_EQ(test::ReadFile("media/card/dosbox/games/keen/KEEN4E.EXE"), "MZ keen");
}

// Below top: the victim's home with files it must keep, the victim's save, and a card folder
// anyone may write, as a shared folder taken as the card is.
struct TwoUsers {
  fs::path top, home, save, card;

  explicit TwoUsers(const fs::path& at, const std::string& script = "keen.gpe")
      : top(at), home(at / "home"), save(at / "save"), card(at / "share") {
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(home / "other");
    WriteFile(home / ".bashrc", "the victim's own\n");
    WriteFile(home / ".profile", "the victim's login\n");
    MakeSave(save, script);
    fs::create_directory(card);
    fs::permissions(card, fs::perms::all | fs::perms::sticky_bit);
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      EXPECT_EQ(::lchown(entry.path().c_str(), kVictim, kVictim), 0);
    }
    EXPECT_EQ(::chown(card.c_str(), 0, 0), 0);
  }

  // Runs make as the other user; true when it returned 0.
  bool AsOtherUser(const std::function<bool()>& make) const {
    return test::RunInChild([&] { return BecomeUser(kNobody) && make() ? 0 : 1; }) == 0;
  }
};

bool MakeOpenFolders(const fs::path& card, const std::string& below) {
  fs::path at = card;
  for (const auto& part : fs::path(below)) {
    at /= part;
    if (::mkdir(at.c_str(), 0777) != 0 || ::chmod(at.c_str(), 0777) != 0) return false;
  }
  return true;
}

struct OtherUsersLink {
  const char* what;
  const char* script;                         // the launch script's name
  const char* root;                           // the card root, below the shared folder
  std::function<bool(const TwoUsers&)> make;  // as the other user
  std::function<std::string(const TwoUsers&)> refusal;
};
void PrintTo(const OtherUsersLink& row, std::ostream* out) { *out << row.what; }

enum class Copier { Victim, Root };
void PrintTo(Copier copier, std::ostream* out) {
  *out << (copier == Copier::Victim ? "Victim" : "Root");
}

class OtherUsersLinks : public ::testing::TestWithParam<std::tuple<OtherUsersLink, Copier>> {};

TEST_P(OtherUsersLinks, AreRefusedAndNothingOfTheVictimsChanges) {
  const auto& [row, copier] = GetParam();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "another user is made only by a root test process; the user's own links "
                    "above are refused by the same walk";
  }
  test::ScratchDir dir;
  const TwoUsers users(dir.path(), row.script);
  ASSERT_TRUE(users.AsOtherUser([&] { return row.make(users); }));
  const auto before = Snapshot(users.home);
  GameSettings settings = test::FullSettings();
  settings.GameName = row.script;
  const std::string expected = "refused: " + row.refusal(users);
  EXPECT_EQ(test::RunInChild([&] {
              if (copier == Copier::Victim && !BecomeUser(kVictim)) return 125;
              const std::string said = Copy(users.save, settings, users.card / row.root);
              std::fprintf(stderr, "%s\n", said.c_str());
              return said == expected ? 0 : 1;
            }),
            0)
      << "expected " << expected;
  EXPECT_EQ(Snapshot(users.home), before);
}

const OtherUsersLink kOtherUsersLinks[] = {
    {"TheGameFolderToTheVictimsFolder", "keen.gpe", "",
     [](const TwoUsers& u) {
       return MakeOpenFolders(u.card, "dosbox/games") &&
              ::symlink((u.home / "other").c_str(), (u.card / "dosbox/games/keen").c_str()) == 0;
     },
     [](const TwoUsers&) {
       return std::string("dosbox/games/keen is a link: a card holds none; it is not followed.");
     }},
    {"TheEmulatorFolderToTheVictimsHome", "keen.gpe", "",
     [](const TwoUsers& u) { return ::symlink(u.home.c_str(), (u.card / "dosbox").c_str()) == 0; },
     [](const TwoUsers&) {
       return std::string("dosbox is a link: a card holds none; it is not followed.");
     }},
    {"ALaunchScriptNamedDotProfile", ".profile", "",
     [](const TwoUsers& u) {
       return MakeOpenFolders(u.card, "dosbox/games/keen") &&
              ::symlink((u.home / ".profile").c_str(),
                        (u.card / "dosbox/games/keen/.profile").c_str()) == 0;
     },
     [](const TwoUsers&) {
       return std::string(
           "Nothing was copied.\ndosbox/games/keen/.profile is a link: a card holds none; it "
           "is not followed.");
     }},
    {"TheCardRootThroughTheOthersLink", "keen.gpe", "link",
     [](const TwoUsers& u) {
       return MakeOpenFolders(u.card, "real") &&
              ::symlink((u.card / "real").c_str(), (u.card / "link").c_str()) == 0;
     },
     [](const TwoUsers& u) {
       const std::string link = (u.card / "link").string();
       return "The card " + link + " is reached through " + link +
              ", a link owned by another user (nobody): it is not followed.";
     }},
};

INSTANTIATE_TEST_SUITE_P(SecondUser, OtherUsersLinks,
                         ::testing::Combine(::testing::ValuesIn(kOtherUsersLinks),
                                            ::testing::Values(Copier::Victim, Copier::Root)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).what) +
                                  (std::get<1>(instance.param) == Copier::Root ? "AsRoot" : "");
                         });

// A folder of the card flipped again and again between a real folder and a link to the
// victim's: whatever the moment, nothing reaches the victim's folder.
TEST(OtherUsersLinks, AFolderFlippedBetweenARealOneAndALinkSendsNothingOut) {
  test::ScratchDir dir;
  const bool root = ::geteuid() == 0;
  const fs::path top = dir.path();
  fs::create_directories(top / "home/other");
  fs::create_directories(top / "share");
  fs::permissions(top / "share", fs::perms::all | fs::perms::sticky_bit);
  MakeSave(top / "save");
  for (int i = 0; i < 40; ++i) WriteFile(top / "save/DATA" / ("F" + std::to_string(i)), "x");
  if (root) {
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kVictim, kVictim), 0);
    }
    ASSERT_EQ(::chown((top / "share").c_str(), 0, 0), 0);
  }
  const fs::path games = top / "share/dosbox/games";
  // The other user (as an ordinary user, the same one) swaps the real folder and the link
  // under one name, atomically, until killed.
  const pid_t flipper = ::fork();
  if (flipper == 0) {
    ::alarm(120);
    if (root && !BecomeUser(kNobody)) ::_exit(1);
    if (!MakeOpenFolders(top / "share", "dosbox/games/keen") ||
        ::symlink((top / "home/other").c_str(), (games / "flip").c_str()) != 0) {
      ::_exit(2);
    }
    WriteFile(games / "ready", "");
    // Now and then, so that some copies find the real folder throughout.
    for (;;) {
      ::renameat2(AT_FDCWD, (games / "keen").c_str(), AT_FDCWD, (games / "flip").c_str(),
                  RENAME_EXCHANGE);
      ::usleep(300);
    }
  }
  ASSERT_GT(flipper, 0);
  for (int i = 0; i < 1000 && !fs::exists(games / "ready"); ++i) ::usleep(10000);
  int copied = 0;
  const int status = test::RunInChild([&] {
    if (root && !BecomeUser(kVictim)) return 125;
    for (int i = 0; i < 25; ++i) {
      if (Copy(top / "save", test::FullSettings(), top / "share") == "copied") ++copied;
    }
    std::fprintf(stderr, "%d of 25 copies went ahead\n", copied);
    return 0;
  });
  ::kill(flipper, SIGKILL);
  int flipped;
  ::waitpid(flipper, &flipped, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_empty(top / "home/other"));
}

}  // namespace
}  // namespace orvandel
