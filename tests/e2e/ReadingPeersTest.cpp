// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration as DOSBox itself writes it (config -writeconf: every section, a comment on
// every key, its own machine, the batch lines after the game's command) opens with every value
// the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "reading/LoadGameConfig.h"
#include "reading/SettingsText.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "support/WrittenText.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

struct Written {
  const char* name;
  const char* dosBoxDir;  // one folder each, so the mount line parts them one way
  const char* gameDir;
  int cycles;
  int ram;
  bool flags;
};

void PrintTo(const Written& row, std::ostream* out) { *out << row.name; }

const Written kWritten[] = {
    {"AllOn", "My Dosbox", "Space Quest", 6, 0, true},
    {"AllOff", "dosbox", "keen", 0, 3, false},
    {"PercentSigns", "100%", "50%x", 3, 1, true},
};

class WrittenByDosBox : public testing::TestWithParam<Written> {};

TEST_P(WrittenByDosBox, OpensWithEveryValue) {
  const Written& row = GetParam();
  test::NeedPrograms({"dosbox", "timeout"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  const fs::path game = root / "sd" / row.dosBoxDir / row.gameDir;
  fs::create_directories(game);
  fs::create_directories(root / "home");

  GameSettings s = test::FullSettings();
  s.OverclockChoice.reset();
  s.DosBoxDir = row.dosBoxDir;
  s.GameDir = row.gameDir;
  s.GameExe = "RUN.BAT";
  s.CyclesChoice = row.cycles;
  s.RamChoice = row.ram;
  s.SoundBlaster = s.Gus = s.PcSpeaker = s.Xms = s.Ems = s.Umb = row.flags;
  fs::current_path(game);
  GameConfigSave().Save(s);
  fs::current_path(root);
  // The card moved into the scratch tree, and a batch line after the game's command.
  WriteFile(game / "dosbox.conf",
            test::OnScratchCard(ReadFile(game / "dosbox.conf"), root) + "echo after\n");
  WriteFile(game / "RUN.BAT", "@echo off\r\nconfig -writeconf written.conf\r\nexit\r\n");

  ASSERT_EQ(test::RunProgram({"timeout", "30", "dosbox", "-conf", "dosbox.conf"}, game,
                             {{"HOME", (root / "home").string()},
                              {"SDL_VIDEODRIVER", "dummy"},
                              {"SDL_AUDIODRIVER", "dummy"}},
                             game / "dosbox.log"),
            0)
      << ReadFile(game / "dosbox.log");
  std::string written = ReadFile(game / "written.conf");
  ASSERT_NE(written.find("# This is the configuration file for DOSBox"), std::string::npos);
  ASSERT_NE(written.find("\nmachine=svga_s3\n"), std::string::npos);
  // The card back where the handheld has it.
  const std::string card = (root / "sd").string() + "/";
  for (auto at = written.find(card); at != std::string::npos; at = written.find(card, at)) {
    written.replace(at, card.size(), kCardRoot);
  }

  // The configuration alone: the mount line gives the two directories.
  const fs::path opened = root / "opened";
  fs::create_directory(opened);
  WriteFile(opened / "dosbox.conf", written);
  LoadedGameConfig loaded = LoadGameConfig(opened.string());
  GameSettings expected = s;
  expected.GameName.clear();
  expected.Bindings = GameSettings::InitialBindings();
  EXPECT_EQ(test::SettingsText(loaded.settings), test::SettingsText(expected));
  EXPECT_EQ(NotesText(loaded.notes),
            "no launch script in the folder; Game Name left empty\n"
            "mapper.txt: not in the folder; nothing taken from it\n");

  // Beside the script and mapper.txt the save wrote, whose folder the mount line agrees with.
  for (const char* name : {"keen.gpe", "mapper.txt"}) fs::copy_file(game / name, opened / name);
  loaded = LoadGameConfig(opened.string());
  EXPECT_EQ(test::SettingsText(loaded.settings), test::SettingsText(s));
  EXPECT_EQ(NotesText(loaded.notes), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, WrittenByDosBox, testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvandel
