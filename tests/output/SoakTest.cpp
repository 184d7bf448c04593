// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "support/ChildProcess.h"
#include "support/Descriptors.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

struct SoakFault {
  const char* what;
  std::string name;
  int code;
  bool noDescriptors = false;
};

// Gives the code the save failed with, 0 when it did not.
int SaveWith(GameConfigSave& save, const std::string& name, bool noDescriptors) {
  GameSettings settings = test::FullSettings();
  settings.GameName = name;
  std::optional<test::NoSpareDescriptors> limit;
  if (noDescriptors) limit.emplace();
  try {
    save.Save(settings);
  } catch (const OutputError& e) {
    return e.code();
  }
  return 0;
}

// Runs in a child that, as root, has dropped to an ordinary user, so the read-only file
// really denies it. Gives 0, or the number of the check that failed.
int Soak() {
  const std::vector<SoakFault> faults{
      {"empty name", "", 105},
      {"link that leads nowhere", "dangling", 3},
      {"directory in the way", "adir", 5},
      {"read-only file", "readonly.gpe", 5},
      {"device in the way", "device", 5},
      {"FIFO without a reader", "pipe", 5},
      {"name of 260 bytes", std::string(260, 'n'), 206},
      {"too many open files", "game.gpe", 4, true},
  };
  GameConfigSave save;
  SaveWith(save, "", false);  // a sanitizer's first look at the error type
  const int descriptors = test::OpenDescriptorCount();
  SaveWith(save, "keen.gpe", false);
  const auto before = test::Snapshot();
  for (int i = 0; i < 10000; ++i) {
    if (i % 2 == 0) {
      if (SaveWith(save, "keen.gpe", false) != 0) return 1;
      continue;
    }
    const SoakFault& fault = faults[static_cast<std::size_t>(i / 2) % faults.size()];
    const int code = SaveWith(save, fault.name, fault.noDescriptors);
    if (code != fault.code) {
      std::fprintf(stderr, "save %d, %s: code %d\n", i, fault.what, code);
      return 2;
    }
  }
  if (test::OpenDescriptorCount() != descriptors) return 3;
  if (test::Snapshot() != before) return 6;
  for (const char* file : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    if (test::ReadFile(file) != test::Fixture(std::string("output/golden/full/") + file)) {
      return 4;
    }
  }
  return 0;
}

TEST(Soak, TenThousandSavesAmongFaultsLeakNothingAndKeepTheFilesExact) {
  // Memory-backed, so that thousands of flushes to disk do not make the test slow.
  test::ScratchDir dir(test::MemoryBacked());
  // The child may be another user: let it work here, among the faults made for it.
  fs::permissions(dir.path(), fs::perms::all);
  fs::create_directory("adir");
  fs::create_symlink("no/such/file", "dangling");
  fs::create_symlink("/dev/full", "device");
  test::WriteFile("readonly.gpe", "kept\n");
  fs::permissions("readonly.gpe", fs::perms::owner_read | fs::perms::others_read);
  ASSERT_EQ(::mkfifo("pipe", 0666), 0);
  EXPECT_EQ(test::RunInChild(Soak, true, /*watchdogSeconds=*/600), 0);
}

}  // namespace
}  // namespace orvandel
