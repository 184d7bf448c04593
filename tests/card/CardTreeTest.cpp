// SPDX-License-Identifier: GPL-3.0-or-later
// The card's tree walked by descriptors, as every feature that writes, lists or removes on a
// card walks it.
#include "card/CardTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using card::CardRoot;
using card::WalkCard;

// Builds small folder trees in a scratch directory, with links, plain files and gaps placed where
// a walk could go wrong, and runs WalkCard and CardListing on them. The first test opens the card
// root, walks to a starting folder and walks on from that folder's descriptor, then compares the
// failure text, the link flag and the inode reached. The second reads the root's entries into a
// listing and looks names up in it in other letter cases. Paths are relative, so the scratch
// directory has to exist before the first folder is made.
TEST(CardTree, AWalkFollowsNoLinkAndMakesOnlyWhereAsked) {
  const struct {
    const char* what;
    std::function<void()> make;  // in the scratch folder, the card being "card"
    std::string from, relative;  // from: a folder below the card root, walked first
    bool makeMissing;
    std::string failure;  // empty: reached, and card/<from>/<relative> is that folder
  } rows[] = {
      {"Existing", [] { fs::create_directories("card/dosbox/games"); }, "", "dosbox/games", false,
       ""},
      {"MadeOnTheWay", [] { fs::create_directories("card/dosbox"); }, "", "dosbox/games/keen", true,
       ""},
      {"MissingNotMade", [] { fs::create_directories("card/dosbox"); }, "", "dosbox/games/keen",
       false, "dosbox/games is not on the card."},
      {"ALinkToAFolderOutside",
       [] {
         // The link's target is absolute because a relative one would be resolved from
         // card/dosbox, where the link lies, and not from the scratch folder.
         fs::create_directories("card/dosbox");
         fs::create_directory_symlink(fs::absolute("outside"), "card/dosbox/games");
       },
       "", "dosbox/games/keen", true,
       "dosbox/games is a link: a card holds none; it is not followed."},
      {"ALinkInsideTheCard",
       [] {
         // The target resolves beside the link, to card/real, which is on the card itself. The
         // walk refuses it all the same: where a link leads makes no difference.
         fs::create_directories("card/real");
         fs::create_directory_symlink("real", "card/dosbox");
       },
       "", "dosbox", false, "dosbox is a link: a card holds none; it is not followed."},
      {"ADanglingLink", [] { fs::create_symlink(fs::absolute("outside/none"), "card/dosbox"); }, "",
       "dosbox/games", true, "dosbox is a link: a card holds none; it is not followed."},
      {"AFileOnTheWay", [] { test::WriteFile("card/dosbox", "x"); }, "", "dosbox/games", true,
       "dosbox on the card is not a folder."},
      {"NamedFromWhereItStarted",
       [] {
         fs::create_directories("card/dosbox");
         fs::create_directory_symlink(fs::absolute("outside"), "card/dosbox/games");
       },
       "dosbox", "games", true, "dosbox/games is a link: a card holds none; it is not followed."},
      {"TheStartItself", [] { fs::create_directories("card/dosbox"); }, "dosbox", "", false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    test::ScratchDir dir;
    fs::create_directories("card");
    fs::create_directories("outside");
    row.make();
    // Taken after make() and before the walks, so a later difference is the walk's doing. A
    // followed link with makeMissing set would show up here as outside/keen.
    const auto outside = test::Snapshot("outside");
    const auto root = CardRoot::Open("card");
    card::CardWalk from = WalkCard(root->folder(), row.from, "", false);
    // The second walk starts from this walk's folder, so the row cannot go on without it.
    ASSERT_EQ(from.failure, "");
    const card::CardWalk walk = WalkCard(from.folder, row.relative, row.from, row.makeMissing);
    EXPECT_EQ(walk.failure, row.failure);
    EXPECT_EQ(walk.link, row.failure.find("is a link") != std::string::npos);
    if (row.failure.empty()) {
      struct stat st;
      // Empty parts give paths such as card//dosbox/games or card/dosbox/, which name the same
      // folders.
      ASSERT_EQ(::stat(("card/" + row.from + "/" + row.relative).c_str(), &st), 0);
      EXPECT_EQ(walk.folder.st.st_ino, st.st_ino);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    EXPECT_EQ(test::Snapshot("outside"), outside);
  }
}

TEST(CardTree, AListingFindsANameAsFatDoesAndSeesLinksAsLinks) {
  test::ScratchDir dir;
  fs::create_directories("card/DATA");
  // A hex escape takes in every hex digit that follows. T ends \x89 here; a letter from A to F
  // would need the string split.
  test::WriteFile("card/\xC3\x89T\xC3\x89.DAT", "x");  // ÉTÉ.DAT
  test::WriteFile("card/readme.txt", "x");
  // Its name begins with both readme and README.TXT.BA, so a lookup that matched prefixes would
  // fail the last two rows.
  test::WriteFile("card/README.TXT.BAK", "x");
  fs::create_symlink("readme.txt", "card/link");
  const auto root = CardRoot::Open("card");
  card::CardListing listing;
  ASSERT_TRUE(listing.Read(root->folder().fd.get()));
  const struct {
    const char* name;
    const char* found;  // nullptr: none
  } rows[] = {
      {"readme.txt", "readme.txt"},
      {"README.TXT", "readme.txt"},
      {"\xC3\xA9t\xC3\xA9.dat", "\xC3\x89T\xC3\x89.DAT"},  // été.dat
      {"data", "DATA"},
      {"LINK", "link"},
      {"readme", nullptr},
      {"README.TXT.BA", nullptr},
  };
  for (const auto& row : rows) {
    const card::CardEntry* entry = listing.Find(row.name);
    if (!row.found) {
      EXPECT_EQ(entry, nullptr) << row.name;
    } else {
      ASSERT_NE(entry, nullptr) << row.name;
      EXPECT_EQ(entry->name, row.found);
    }
  }
  // This holds only if the listing took the link's own status; followed, the link would show
  // readme.txt, a regular file.
  EXPECT_TRUE(S_ISLNK(listing.Find("link")->st.st_mode));
  EXPECT_TRUE(S_ISDIR(listing.Find("DATA")->st.st_mode));
}

}  // namespace
}  // namespace orvandel
