// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a try beside the golden files of Save: only the places dosbox.conf names move,
// and mapper.txt binds the rest of the keyboard as DOSBox does.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cerrno>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "output/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/RefuseSystemCall.h"
#include "support/ScratchDir.h"
#include "trial/TryFixtures.h"
#include "trial/TryFolder.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(at, text.size()) << "the last line has no LF";
  return lines;
}

// The binds of a mapper file's lines: event and bind, one pair per quoted bind.
std::set<std::pair<std::string, std::string>> Binds(const std::vector<std::string>& lines) {
  std::set<std::pair<std::string, std::string>> binds;
  for (const std::string& line : lines) {
    const std::string event = line.substr(0, line.find(' '));
    for (auto open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
      const auto close = line.find('"', open + 1);
      binds.emplace(event, line.substr(open + 1, close - open - 1));
      open = close;
    }
  }
  return binds;
}

// A try's mapper.txt: the save's lines as they are, then every bind of DOSBox's own (as its
// mapper saves them for a clean home) but those of the keys the save's lines give the pad.
void ExpectTryMapper(const std::string& written, const std::string& saved) {
  const std::vector<std::string> lines = Lines(written);
  const std::vector<std::string> pad = Lines(saved);
  ASSERT_GE(lines.size(), pad.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + pad.size()), pad);
  std::set<std::string> padKeys;
  for (const auto& bind : Binds(pad)) padKeys.insert(bind.second);
  std::set<std::pair<std::string, std::string>> expected;
  for (const auto& bind : Binds(Lines(Fixture("trial/dosbox_default_binds.map")))) {
    if (!padKeys.contains(bind.second)) expected.insert(bind);
  }
  EXPECT_EQ(padKeys.size(), 14u);
  EXPECT_EQ(Binds(std::vector<std::string>(lines.begin() + pad.size(), lines.end())), expected);
}

struct SaveFolder {
  const char* what;
  const char* name;
  const char* mounted;  // as the mount line must carry it
};

void PrintTo(const SaveFolder& x, std::ostream* os) { *os << x.what; }

// DOSBox runs [autoexec] as a batch file: a lone % would start a parameter.
const SaveFolder kSaveFolders[] = {
    {"Plain", "keen", "keen"},
    {"Blanks", " my  games ", " my  games "},
    {"Apostrophe", "it's", "it's"},
    {"Dollar", "$HOME$(id)`x`", "$HOME$(id)`x`"},
    {"Percent", "100% %1%%", "100%% %%1%%%%"},
};

class TryFiles : public testing::TestWithParam<std::tuple<const char*, SaveFolder>> {};

TEST_P(TryFiles, AreSavesFilesWithTheMountAndTheMapperFilePointingHere) {
  const auto& [set, folder] = GetParam();
  const GameSettings settings =
      std::string(set) == "full" ? test::FullSettings() : test::FreshSettings();
  const std::string golden = std::string("output/golden/") + set + "/";
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  const fs::path save = root / "games" / folder.name;
  const fs::path tryFolder = root / "try";
  fs::create_directories(save);
  fs::create_directory(tryFolder);

  WriteTryFiles(settings, save.string(), tryFolder.string());

  const auto written = Lines(ReadFile(tryFolder / "dosbox.conf"));
  const auto expected = Lines(Fixture(golden + "dosbox.conf"));
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t line = i + 1;
    if (line == 5) {
      EXPECT_EQ(written[i], "mapperfile=" + tryFolder.string() + "/mapper.txt");
    } else if (line == 48) {
      EXPECT_EQ(written[i], "mount C \"" + root.string() + "/games/" + folder.mounted + "\"");
    } else {
      EXPECT_EQ(written[i], expected[i]) << "line " << line;
    }
  }
  EXPECT_EQ(ReadFile(tryFolder / "keen.gpe"), Fixture(golden + "keen.gpe"));
  ExpectTryMapper(ReadFile(tryFolder / "mapper.txt"), Fixture(golden + "mapper.txt"));
  EXPECT_EQ(test::Names(tryFolder),
            (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  EXPECT_TRUE(test::Names(save).empty());
}

INSTANTIATE_TEST_SUITE_P(GoldenSets, TryFiles,
                         testing::Combine(testing::Values("fresh", "full"),
                                          testing::ValuesIn(kSaveFolders)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param)) +
                                  std::get<1>(instance.param).what;
                         });

// Save takes a Game Name of up to 259 bytes whatever folder it saves in; so does a try, though
// its folder's path is longer.
TEST(TryFiles, MeasureTheScriptNameAsTyped) {
  test::ScratchDir scratch;
  const fs::path tryFolder = fs::canonical(scratch.path()) / std::string(200, 'f');
  fs::create_directory(tryFolder);
  GameSettings settings = test::FullSettings();
  settings.GameName = std::string(250, 'k');
  WriteTryFiles(settings, scratch.path().string(), tryFolder.string());
  EXPECT_EQ(ReadFile(tryFolder / settings.GameName), Fixture("output/golden/full/keen.gpe"));
}

// They live only while DOSBox runs: nothing is flushed to disk.
TEST(TryFiles, AreWrittenWithoutAFlushToDisk) {
  test::ScratchDir scratch;
  const fs::path tryFolder = fs::canonical(scratch.path()) / "try";
  fs::create_directory(tryFolder);
  const int status = test::RunInChild([&] {
    if (!test::RefuseSystemCall(SYS_fsync, EIO) || !test::RefuseSystemCall(SYS_fdatasync, EIO)) {
      return 99;
    }
    WriteTryFiles(test::FullSettings(), scratch.path().string(), tryFolder.string());
    return 0;
  });
  if (status == 99) GTEST_SKIP() << "system calls cannot be filtered here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(tryFolder / "keen.gpe"), Fixture("output/golden/full/keen.gpe"));
  ExpectTryMapper(ReadFile(tryFolder / "mapper.txt"), Fixture("output/golden/full/mapper.txt"));
}

}  // namespace
}  // namespace orvandel
