// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "output/Fixtures.h"
#include "output/GameFiles.h"
#include "output/OutputError.h"
#include "support/Scratch.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadFile;
using test::ScratchDir;

std::set<std::string> Entries(const fs::path& dir = ".") {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void ExpectGolden(const std::string& set, const std::string& script = "keen.gpe") {
  const std::string dir = "output/golden/" + set + "/";
  EXPECT_EQ(ReadFile("dosbox.conf"), Fixture(dir + "dosbox.conf"));
  EXPECT_EQ(ReadFile(script), Fixture(dir + "keen.gpe"));
  EXPECT_EQ(ReadFile("mapper.txt"), Fixture(dir + "mapper.txt"));
}

TEST(SaveGameConfig, WritesTheThreeFilesAndLaterSavesReplaceThem) {
  ScratchDir dir;
  GameConfigSave save;
  save.SaveGameConfig(test::FullSettings());
  EXPECT_EQ(Entries(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("full");
  save.SaveGameConfig(test::FreshSettings());
  EXPECT_EQ(Entries(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("fresh");
}

TEST(SaveGameConfig, EmptyGameNameStopsAfterTheConfigAndLeavesAnOlderMapperFile) {
  ScratchDir dir;
  test::WriteFile("mapper.txt", "older\n");
  GameConfigSave save;
  try {
    save.SaveGameConfig(test::FreshSettings(""));
    FAIL() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(e.code(), 105);
    EXPECT_EQ(ErrorBoxText(e.what()), "I/O error 105.");
    EXPECT_EQ(e.Explanation(), "The launch script needs a Game Name: it is saved under that name.");
  }
  EXPECT_EQ(ReadFile("dosbox.conf"), Fixture("output/golden/fresh/dosbox.conf"));
  EXPECT_EQ(ReadFile("mapper.txt"), "older\n");
  EXPECT_EQ(Entries().size(), 2u);
}

TEST(SaveGameConfig, ScriptAsALinkThatLeadsNowhereFailsAfterTheConfig) {
  ScratchDir dir;
  fs::create_symlink("no/such/keen.gpe", "keen.gpe");
  GameConfigSave save;
  try {
    save.SaveGameConfig(test::FreshSettings("keen.gpe"));
    FAIL() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(ErrorBoxText(e.what()), "Invalid filename.");
    EXPECT_EQ(e.Explanation(),
              "While writing " + dir.path().string() + "/keen.gpe: No such file or directory");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"dosbox.conf", "keen.gpe"}));
  EXPECT_EQ(fs::read_symlink("keen.gpe"), "no/such/keen.gpe");
}

TEST(SaveGameConfig, ReadOnlyConfigStopsTheSaveBeforeAnythingChanges) {
  ScratchDir dir;
  fs::permissions(".", fs::perms::all);  // so only the file's own bits can refuse
  test::WriteFile("dosbox.conf", "kept\n");
  fs::permissions("dosbox.conf",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int status = test::RunInChild(
      [] {
        try {
          GameConfigSave().SaveGameConfig(test::FullSettings());
        } catch (const OutputError& e) {
          return ErrorBoxText(e.what()) == "File access denied." ? e.code() : 1;
        }
        return 0;
      },
      /*unprivileged=*/true);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ReadFile("dosbox.conf"), "kept\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"dosbox.conf"});
}

TEST(SaveGameConfig, ScriptNamedAfterAnotherFileIsRefusedAndTheEarlierSaveStaysWhole) {
  ScratchDir dir;
  GameConfigSave save;
  auto s = test::FullSettings();
  save.SaveGameConfig(s);
  for (const char* name : {"dosbox.conf", "MAPPER.TXT"}) {
    s.GameName = name;
    EXPECT_THROW(save.SaveGameConfig(s), InvalidSettings);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"dosbox.conf", "keen.gpe", "mapper.txt"}));
  ExpectGolden("full");
}

TEST(SaveGameConfig, KeepsTheOverclockOfTheLastSaveThatPickedOne) {
  ScratchDir dir;
  GameConfigSave save;
  auto s = test::FreshSettings();
  EXPECT_EQ(save.OverclockMhz(), std::nullopt);
  s.OverclockChoice = 3;
  save.SaveGameConfig(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice.reset();
  save.SaveGameConfig(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice = 9;  // outside the list: as nothing picked
  save.SaveGameConfig(s);
  EXPECT_EQ(save.OverclockMhz(), "240");
  s.OverclockChoice = 6;
  save.SaveGameConfig(s);
  EXPECT_EQ(save.OverclockMhz(), "270");
  s.OverclockChoice = 0;
  s.GameName.clear();
  EXPECT_THROW(save.SaveGameConfig(s), OutputError);
  EXPECT_EQ(save.OverclockMhz(), "270");  // only a save that wrote its files counts
}

struct Refusal {
  const char* what;
  std::string GameSettings::*field;
  std::string bad;
  std::string message;
};

void PrintTo(const Refusal& x, std::ostream* os) { *os << x.what; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

// The label each field is shown under, which the windows put before the rule.
std::string Label(Field field) {
  switch (field) {
    case Field::GameName:
      return "Game Name";
    case Field::DosBoxDir:
      return "DosBox Directory";
    case Field::GameDir:
      return "Game Directory";
    case Field::GameExe:
      return "Game Executable";
    default:
      return "another field";
  }
}

TEST_P(Refusals, NameTheFieldAndWriteNothing) {
  const auto& r = GetParam();
  ScratchDir dir;
  test::WriteFile("mapper.txt", "older\n");
  auto s = test::FullSettings();
  s.*r.field = r.bad;
  try {
    GameConfigSave().SaveGameConfig(s);
    FAIL() << "no error";
  } catch (const InvalidSettings& e) {
    EXPECT_EQ(Label(e.field()) + " " + e.what(), r.message);
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"mapper.txt"});
  EXPECT_EQ(ReadFile("mapper.txt"), "older\n");
}

std::vector<Refusal> RefusalCases() {
  struct Field {
    const char* label;
    std::string GameSettings::*field;
  };
  const Field fields[] = {{"Game Name", &GameSettings::GameName},
                          {"DosBox Directory", &GameSettings::DosBoxDir},
                          {"Game Directory", &GameSettings::GameDir},
                          {"Game Executable", &GameSettings::GameExe}};
  const std::pair<const char*, std::string> breaks[] = {
      {"LF", "\n"}, {"CR", "\r"}, {"NUL", std::string(1, '\0')}};
  std::vector<Refusal> cases;
  for (const auto& f : fields) {
    for (const auto& [what, bad] : breaks) {
      cases.push_back({what, f.field, "ok" + bad + "ok",
                       std::string(f.label) + " must not contain a line break or a NUL character"});
    }
  }
  cases.push_back({"Quote", &GameSettings::DosBoxDir, "ok\"ok",
                   "DosBox Directory must not contain a double quote character"});
  cases.push_back({"Quote", &GameSettings::GameDir, "ok\"ok",
                   "Game Directory must not contain a double quote character"});
  const std::string notAName =
      "Game Name must be a file name without \"/\" and not \".\" or \"..\": the launch script "
      "is saved beside dosbox.conf";
  for (const char* name : {"Doom/1", "../x", "/tmp/x", "keen/", ".", ".."}) {
    cases.push_back({"NotAName", &GameSettings::GameName, name, notAName});
  }
  for (const char* name : {"dosbox.conf", "DOSBOX.CONF", "DosBox.Conf"}) {
    cases.push_back({"Config", &GameSettings::GameName, name,
                     "Game Name must not be dosbox.conf: the launch script would replace that "
                     "file"});
  }
  for (const char* name : {"mapper.txt", "Mapper.TXT"}) {
    cases.push_back({"Mapper", &GameSettings::GameName, name,
                     "Game Name must not be mapper.txt: the launch script would replace that "
                     "file"});
  }
  cases.push_back({"Absolute", &GameSettings::DosBoxDir, "/mnt/sd/dosbox",
                   "DosBox Directory must not start with \"/\": it is a folder on the SD card, "
                   "written relative to it, such as dosbox"});
  cases.push_back({"Absolute", &GameSettings::GameDir, "/games/keen",
                   "Game Directory must not start with \"/\": it is a folder in the DosBox "
                   "Directory, written relative to it, such as games/keen"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(RefusalCases()));

TEST(SaveGameConfig, RefusesABindingWithALineBreak) {
  ScratchDir dir;
  auto s = test::FullSettings();
  s.Binding(PadButton::L1) = "key_a\nkey_b";
  try {
    GameConfigSave().SaveGameConfig(s);
    FAIL() << "no error";
  } catch (const InvalidSettings& e) {
    EXPECT_EQ(e.field(), Field::Binding);
    EXPECT_EQ(e.pad(), PadButton::L1);
    EXPECT_STREQ(e.what(), "must not contain a line break or a NUL character");
  }
  EXPECT_TRUE(Entries().empty());
}

mode_t ModeOf(const char* name) {
  struct stat st;
  EXPECT_EQ(::stat(name, &st), 0);
  return st.st_mode & 07777;
}

TEST(SaveGameConfig, LeavesTheScriptExecutableAndKeepsWhatAReplacedFileHad) {
  ScratchDir dir;
  mode_t old = ::umask(022);
  test::WriteFile("keen.gpe", "old\n");
  ::chmod("keen.gpe", 0600);
  test::WriteFile("dosbox.conf", "old\n");
  ::chmod("dosbox.conf", 0640);
  GameConfigSave().SaveGameConfig(test::FreshSettings());
  EXPECT_EQ(ModeOf("keen.gpe"), 0700u);  // execute only where it could be read
  EXPECT_EQ(ModeOf("dosbox.conf"), 0640u);
  EXPECT_EQ(ModeOf("mapper.txt"), 0644u);
  ::umask(077);
  GameConfigSave().SaveGameConfig(test::FreshSettings("other.gpe"));
  EXPECT_EQ(ModeOf("other.gpe"), 0700u);
  ::umask(002);
  GameConfigSave().SaveGameConfig(test::FreshSettings("third.gpe"));
  EXPECT_EQ(ModeOf("third.gpe"), 0775u);
  ::umask(old);

  // Owner and group stay too, where the system lets a process give them away (root).
  if (::chown("dosbox.conf", 65534, 65534) == 0) {
    GameConfigSave().SaveGameConfig(test::FreshSettings());
    struct stat st;
    ASSERT_EQ(::stat("dosbox.conf", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }

  // A FIFO is never written, even with a reader waiting; it keeps its mode.
  ASSERT_EQ(::mkfifo("pipe", 0640), 0);
  ASSERT_EQ(::chmod("pipe", 0640), 0);
  int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  try {
    GameConfigSave().SaveGameConfig(test::FreshSettings("pipe"));
    ADD_FAILURE() << "a FIFO was written";
  } catch (const OutputError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(ModeOf("pipe"), 0640u);
}

TEST(SaveGameConfig, FollowsLinksToTheFilesTheyLeadToAndLeavesThemLinks) {
  ScratchDir dir;
  fs::create_directories("real/conf");
  test::WriteFile("real/keen.gpe", "old\n");
  ::chmod("real/keen.gpe", 0600);
  test::WriteFile("real/conf/dosbox.conf", "old\n");
  fs::create_symlink("real/keen.gpe", "keen.gpe");
  fs::create_symlink("conf/dosbox.conf", "real/dosbox.conf");  // a link to a link
  fs::create_symlink("real/dosbox.conf", "dosbox.conf");
  GameConfigSave().SaveGameConfig(test::FullSettings());
  const auto entries = test::Snapshot();
  EXPECT_EQ(entries,
            (std::map<std::string, std::string>{
                {"dosbox.conf", "link to real/dosbox.conf"},
                {"keen.gpe", "link to real/keen.gpe"},
                {"mapper.txt", "file " + Fixture("output/golden/full/mapper.txt")},
                {"real", entries.at("real")},
                {"real/conf", entries.at("real/conf")},
                {"real/conf/dosbox.conf", "file " + Fixture("output/golden/full/dosbox.conf")},
                {"real/dosbox.conf", "link to conf/dosbox.conf"},
                {"real/keen.gpe", "file " + Fixture("output/golden/full/keen.gpe")},
            }));
  EXPECT_EQ(ModeOf("real/keen.gpe"), 0700u);
}

}  // namespace
}  // namespace orvandel
