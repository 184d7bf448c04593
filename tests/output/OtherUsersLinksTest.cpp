// SPDX-License-Identifier: GPL-3.0-or-later
// A save into a folder another user controls, where that user made a file's name a symbolic
// link into the saving user's own files. Both users are real: children of a root test process
// that take each one's uid.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "reading/LoadGameConfig.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"
#include "support/UserNamespace.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kVictim = 65532;   // no name in the user database
constexpr uid_t kNobody = 65534;   // "nobody"
constexpr uid_t kUnnamed = 65533;  // no name either

bool BecomeUser(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

std::string Refusal(const std::string& link, const std::string& owner) {
  return link + " is a link owned by another user (" + owner +
         "): it is not followed. Save Game Config In\u2026 saves elsewhere.";
}

// Below top: the victim's home with files it must keep, and a shared folder as /tmp is.
bool MakeHomeAndShare(const fs::path& top) {
  fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path home = top / "home";
  fs::create_directory(home);
  test::WriteFile(home / ".bashrc", "the victim's own\n");
  test::WriteFile(home / "thesis.txt", "years of work\n");
  for (const fs::path& owned : {home, home / ".bashrc", home / "thesis.txt"}) {
    if (::chown(owned.c_str(), kVictim, kVictim) != 0) return false;
  }
  fs::create_directory(top / "share");
  fs::permissions(top / "share", fs::perms::all | fs::perms::sticky_bit);
  return true;
}

enum class Place {
  SharedSticky,   // a world-writable folder with the sticky bit, as /tmp
  OwnersFolder,   // a folder of the link's owner, which the victim may only enter
  VictimsFolder,  // a folder only the victim may write
};

struct LinkCase {
  const char* what;
  const char* name;    // the file of the save that is a link
  const char* target;  // below the victim's home
  uid_t owner;         // of the link
  Place place;
  const char* refusal;  // the owner as the message names it; nullptr: the link is followed
};

void PrintTo(const LinkCase& x, std::ostream* os) { *os << x.what; }

class OtherUsersLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OtherUsersLinks, AreRefusedBeforeAnythingIsWrittenAndTrustedOnesFollowed) {
  const LinkCase& c = GetParam();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "two more users are made only by a root test process; as this user the "
                    "user-namespace test below shows the refusal";
  }
  test::ScratchDir dir;
  const fs::path top = dir.path();
  const fs::path home = top / "home";
  const fs::path share = top / "share";
  ASSERT_TRUE(MakeHomeAndShare(top));

  fs::path folder;
  switch (c.place) {
    case Place::SharedSticky:
      folder = share;
      break;
    case Place::OwnersFolder:
      folder = share / "game";  // open to anyone's files, but its owner's
      break;
    case Place::VictimsFolder:
      folder = top / "mine";
      fs::create_directory(folder);
      ASSERT_EQ(::chown(folder.c_str(), kVictim, kVictim), 0);
      break;
  }
  const fs::path link = folder / c.name;
  // The link is made by its owner where that owner may write, else by root and given away.
  const bool ownerMakesIt = c.place != Place::VictimsFolder && c.owner != 0;
  ASSERT_EQ(test::RunInChild([&] {
              if (ownerMakesIt && !BecomeUser(c.owner)) return 1;
              if (c.place == Place::OwnersFolder &&
                  (::mkdir(folder.c_str(), 0777) != 0 || ::chmod(folder.c_str(), 0777) != 0)) {
                return 2;
              }
              if (::symlink((home / c.target).c_str(), link.c_str()) != 0) return 3;
              if (!ownerMakesIt && ::lchown(link.c_str(), c.owner, c.owner) != 0) return 4;
              return 0;
            }),
            0);
  const auto homeBefore = test::Snapshot(home);
  const auto folderBefore = test::Snapshot(folder);

  const int status = test::RunInChild([&] {
    if (!BecomeUser(kVictim) || ::chdir(folder.c_str()) != 0) return 125;
    // Opened, the link is read, and a note says whose it is; a launch script is known by what
    // it says, and the thesis is not one, so it is not read as one.
    const bool noted = c.refusal && std::string_view(c.name) != "keen.gpe";
    const std::string note = std::string(c.name) + ": a link owned by another user (" +
                             (c.refusal ? c.refusal : "") +
                             "): read, but a save does not follow it\n";
    const LoadedGameConfig loaded = LoadGameConfig("");
    const std::string notes = NotesText(loaded.notes);
    if ((notes.find(note) != std::string::npos) != noted) {
      std::fprintf(stderr, "the notes:\n%s", notes.c_str());
      return 3;
    }
    try {
      GameConfigSave().Save(test::FullSettings());
    } catch (const OutputError& e) {
      std::fprintf(stderr, "the save said: %s\n", e.what());
      return c.refusal && e.what() == Refusal(c.name, c.refusal) && e.Details().empty() ? 0 : 1;
    }
    return c.refusal ? 2 : 0;
  });
  EXPECT_EQ(status, 0);
  if (c.refusal) {
    EXPECT_EQ(test::Snapshot(home), homeBefore);
    EXPECT_EQ(test::Snapshot(folder), folderBefore);
  } else {
    EXPECT_EQ(test::ReadFile(home / c.target),
              test::Fixture(std::string("output/golden/full/") + c.name));
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SecondUser, OtherUsersLinks,
    ::testing::Values(LinkCase{"ConfigInASharedFolder", "dosbox.conf", ".bashrc", kNobody,
                               Place::SharedSticky, "nobody"},
                      LinkCase{"ScriptInTheOwnersFolder", "keen.gpe", "thesis.txt", kUnnamed,
                               Place::OwnersFolder, "65533"},
                      // The last file's name is checked before the first file is written.
                      LinkCase{"MapperFileInTheOwnersFolder", "mapper.txt", "thesis.txt", kNobody,
                               Place::OwnersFolder, "nobody"},
                      LinkCase{"TheUsersOwnInASharedFolder", "dosbox.conf", ".bashrc", kVictim,
                               Place::SharedSticky, nullptr},
                      LinkCase{"RootsInASharedFolder", "dosbox.conf", ".bashrc", 0,
                               Place::SharedSticky, nullptr},
                      LinkCase{"AnothersInAFolderOnlyTheUserMayWrite", "keen.gpe", "thesis.txt",
                               kNobody, Place::VictimsFolder, nullptr}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(OtherUsersLinks, ALinkOfAnotherUserFurtherOnIsRefusedByItsOwnName) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "two more users are made only by a root test process; as this user the "
                    "user-namespace test below shows the refusal";
  }
  test::ScratchDir dir;
  const fs::path top = dir.path();
  ASSERT_TRUE(MakeHomeAndShare(top));
  const std::string planted = (top / "share/real.conf").string();
  // The victim's own link, in its own folder, leads to the one the other user planted.
  ASSERT_EQ(test::RunInChild([&] {
              if (!BecomeUser(kNobody)) return 1;
              return ::symlink((top / "home/.bashrc").c_str(), planted.c_str()) == 0 ? 0 : 2;
            }),
            0);
  fs::create_symlink(planted, top / "home/dosbox.conf");
  ASSERT_EQ(::lchown((top / "home/dosbox.conf").c_str(), kVictim, kVictim), 0);
  const auto before = test::Snapshot(top);
  EXPECT_EQ(test::RunInChild([&] {
              if (!BecomeUser(kVictim) || ::chdir((top / "home").c_str()) != 0) return 125;
              try {
                GameConfigSave().Save(test::FullSettings());
              } catch (const OutputError& e) {
                std::fprintf(stderr, "the save said: %s\n", e.what());
                return e.what() == Refusal(planted, "nobody") ? 0 : 1;
              }
              return 2;
            }),
            0);
  EXPECT_EQ(test::Snapshot(top), before);
}

// In a user namespace of this process's user alone, the system's root, whose links the
// system's folders hold, is a user this process cannot even name, as any other would be. So
// this runs for an ordinary user as well; root maps only itself, so it becomes another user
// first, and one that changed its ids may write its own maps only once it is dumpable again.
bool IntoANamespaceOfOneUser() {
  if (::geteuid() == 0 && (!BecomeUser(kVictim) || ::prctl(PR_SET_DUMPABLE, 1) != 0)) {
    return false;
  }
  return test::IntoUserNamespace();
}

TEST(OtherUsersLinks, ALinkOfAUserThisProcessCannotNameIsRefused) {
  // A link the system's root made in a folder only root may write, named as the script.
  std::string name;
  for (const auto& entry : fs::directory_iterator("/usr/bin")) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == 0) {
      name = entry.path().filename().string();
      break;
    }
  }
  ASSERT_FALSE(name.empty()) << "no link of root's in /usr/bin";
  const int status = test::RunInChild([&] {
    if (!IntoANamespaceOfOneUser()) return 99;
    if (::chdir("/usr/bin") != 0) return 125;
    auto settings = test::FullSettings();
    settings.GameName = name;
    try {
      GameConfigSave().Save(settings);
    } catch (const OutputError& e) {
      std::fprintf(stderr, "the save said: %s\n", e.what());
      return e.what() == Refusal(name, "nobody") ? 0 : 1;
    }
    return 2;
  });
  if (status == 99) GTEST_SKIP() << "this system makes no user namespace for this user";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvandel
