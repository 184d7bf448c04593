// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/TemporaryEntries.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;

// Makes temporary entries in a scratch folder and runs the clean-up over them while they are held
// and again after their descriptors are closed. A held entry must survive; a released one goes if
// its name, kind and owner fit. Names have six characters after "made-", so made-Gone0 and
// made-Gone012 both miss by one.
constexpr platform::NameShape kShape{"made-", 6};

// The snapshot without the folder named and what is in it.
void Without(std::map<std::string, std::string>& entries, const std::string& folder) {
  // The added slash keeps neighbours in: without it, dropping made-Gone01 would drop made-Gone012
  // as well.
  std::erase_if(entries, [&](const auto& entry) {
    return entry.first == folder || entry.first.starts_with(folder + "/");
  });
}

TEST(TemporaryEntries, ALeftoverFolderGoesWholeWithoutFollowingALinkAndNothingElseGoes) {
  test::ScratchDir dir;
  fs::create_directories("outside/kept");
  test::WriteFile("outside/kept/file", "kept\n");
  // Left by a maker that is gone: a tree, with a link out of it.
  fs::create_directories("made-Gone01/sub/deeper");
  test::WriteFile("made-Gone01/sub/deeper/file", "x");
  // The target is relative to the link's own folder, so it leads to outside/; a removal that
  // followed it would take outside/kept/file.
  fs::create_symlink("../outside", "made-Gone01/out");
  // The name fits the shape, but the entry is a link and not a folder, so it has to stay.
  fs::create_directory_symlink("outside", "made-Link01");
  // Near the shape, or not a folder.
  for (const char* name : {"made-Gone0", "made-Gone012", "made-Gone-1", "made-results-2024"}) {
    fs::create_directories(std::string(name) + "/sub");
  }
  test::WriteFile("made-File01", "a file\n");

  const platform::Descriptor here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  platform::RandomLetters random;
  platform::MadeEntry held =
      platform::MakeHeld(here.get(), kShape, EntryKind::Folder, 0700, random);
  ASSERT_TRUE(held.fd) << held.error;
  ASSERT_TRUE(kShape.Matches(held.name)) << held.name;
  test::WriteFile(held.name + "/inside", "in use\n");
  // Taken before any clean-up, so whatever is missing later, apart from made-Gone01, shows as a
  // difference.
  auto expected = test::Snapshot();
  Without(expected, "made-Gone01");

  // Held by its maker: seen, and left.
  const platform::Cleaned cleaned =
      platform::RemoveLeftovers(here.get(), kShape, EntryKind::Folder);
  EXPECT_TRUE(cleaned.heldSeen);
  EXPECT_EQ(test::Snapshot(), expected);

  // Another owner's folder stays, even once its maker is gone.
  held.fd.Close();
  // Asking for another owner's entries tests the check without a second account or a chown.
  const uid_t someoneElse = ::geteuid() + 1;
  EXPECT_FALSE(
      platform::RemoveLeftovers(here.get(), kShape, EntryKind::Folder, {}, someoneElse).heldSeen);
  EXPECT_EQ(test::Snapshot(), expected);
  // With the real owner the same folder goes, which shows that the owner alone had kept it.
  platform::RemoveLeftovers(here.get(), kShape, EntryKind::Folder, {}, ::geteuid());
  Without(expected, held.name);
  EXPECT_EQ(test::Snapshot(), expected);
}

TEST(TemporaryEntries, AMadeFileIsNewEachTimeAndHeldUntilClosed) {
  test::ScratchDir dir;
  const platform::Descriptor here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  platform::RandomLetters random;
  std::map<std::string, int> names;
  std::vector<platform::MadeEntry> made;
  for (int i = 0; i < 20; ++i) {
    made.push_back(platform::MakeHeld(here.get(), kShape, EntryKind::File, 0600, random));
    ASSERT_TRUE(made.back().fd) << made.back().error;
    ++names[made.back().name];
  }
  // A name given twice would share one map key and leave fewer than 20.
  EXPECT_EQ(names.size(), 20u);
  platform::RemoveLeftovers(here.get(), kShape, EntryKind::File, made.front().name);
  EXPECT_EQ(test::Names().size(), 20u);
  for (auto& entry : made) entry.fd.Close();
  // All 20 are released now, and the name passed as the last argument is the one spared.
  platform::RemoveLeftovers(here.get(), kShape, EntryKind::File, made.front().name);
  EXPECT_EQ(test::Names(), std::set<std::string>{made.front().name});
}

}  // namespace
}  // namespace orvandel
