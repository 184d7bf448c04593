// SPDX-License-Identifier: GPL-3.0-or-later
// What a try lets through against what Debian's DOSBox does with it: the command word of the
// game line, its own commands and programs, the bytes of the mounted path and its length.
// Each DOSBox here runs on a configuration written by the test, not by the try.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/Fixtures.h"
#include "output/OutputError.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"
#include "trial/TryFixtures.h"
#include "trial/TryPlan.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class DosBoxRun : public testing::Test {
 protected:
  void SetUp() override {
    test::NeedPrograms({"dosbox", "timeout"});
    root_ = fs::canonical(scratch_.path());
    fs::create_directories(root_ / "home");
  }

  // DOSBox's exit status on an [autoexec] of these lines, headless (128 + a signal).
  int Run(const std::vector<std::string>& autoexec) {
    std::string conf = "[autoexec]\n";
    for (const auto& line : autoexec) conf += line + "\n";
    conf += "exit\n";
    const fs::path file = root_ / ("run" + std::to_string(++runs_) + ".conf");
    WriteFile(file, conf);
    return test::RunProgram({"timeout", "30", "dosbox", "-conf", file.string()}, root_,
                            {{"HOME", (root_ / "home").string()},
                             {"SDL_VIDEODRIVER", "dummy"},
                             {"SDL_AUDIODRIVER", "dummy"}},
                            root_ / "dosbox.log");
  }

  // Whether the try's checks let the game through from this folder; the message otherwise.
  static std::string Verdict(const std::string& gameExe, const fs::path& folder) {
    test::EnvironmentGuard env({{"ORVANDEL_DOSBOX", "dosbox"}});
    GameSettings settings = test::FullSettings();
    settings.GameExe = gameExe;
    try {
      PlanTry(settings, folder.string());
      return "accepted";
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  test::ScratchDir scratch_;
  fs::path root_;
  int runs_ = 0;
};

// The first word of each line, after a blank: "<DIR     > Directory View." and
// "COMMAND  COM   20 01-10-2002 12:34".
std::vector<std::string> ListedNames(std::string text, char opening) {
  std::vector<std::string> names;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Colours are escape sequences around the name.
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1b') {
        i = line.find('m', i);
        if (i == std::string::npos) break;
        continue;
      }
      plain += line[i];
    }
    if (opening != 0 && (plain.empty() || plain[0] != opening)) continue;
    std::istringstream words(opening ? plain.substr(1) : plain);
    std::string name, ext;
    words >> name >> ext;
    if (opening) {
      if (!name.empty() && name.back() == '>') name.pop_back();
      names.push_back(name);
    } else if (ext == "COM" || ext == "EXE" || ext == "BAT") {
      names.push_back(name);
    }
  }
  return names;
}

TEST_F(DosBoxRun, ItsOwnCommandsAndProgramsAreTheFixtureLists) {
  fs::create_directory(root_ / "c");
  // HELP /ALL waits for a key halfway: blanks on its input answer it.
  WriteFile(root_ / "c" / "KEYS.TXT", std::string(40, ' ') + "\r\n");
  ASSERT_EQ(Run({"mount c \"" + (root_ / "c").string() + "\"",
                 "c:", "help /all < KEYS.TXT > HELP.TXT", "dir z:\\ > DIRZ.TXT"}),
            0)
      << ReadFile(root_ / "dosbox.log");
  EXPECT_EQ(ListedNames(ReadFile(root_ / "c" / "HELP.TXT"), '<'),
            test::FixtureLines("dosbox_commands.txt"));
  EXPECT_EQ(ListedNames(ReadFile(root_ / "c" / "DIRZ.TXT"), 0),
            test::FixtureLines("dosbox_programs.txt"));
}

struct GameLine {
  const char* what;
  const char* line;      // the Game Executable
  const char* ran;       // the batch file of the folder DOSBox ran; "": none
  const char* accepted;  // "": the try starts; else the start of its refusal
};

void PrintTo(const GameLine& x, std::ostream* os) { *os << x.what; }

// The folder holds GAME.BAT, DEL.BAT, DIR.BAT, TYPE.BAT, MOUNT.BAT, CONFIG.BAT, SUB\X.BAT and
// subfolders named Z: and "de\x02l". Each batch file writes its name and ends DOSBox.
const GameLine kGameLines[] = {
    {"Plain", "game", "GAME", ""},
    {"WithExtension", "GAME.BAT /x", "GAME", ""},
    {"InASubfolder", "sub\\x", "SUBX", ""},
    {"OnDriveC", "C:GAME", "GAME", ""},
    {"EqualsEndsTheWord", "game=1", "GAME", ""},
    {"AtSignOfABatchLine", "@game", "GAME", ""},
    {"AtSignThenBlanks", " @ game", "GAME", ""},
    {"TwoAtSigns", "@@game", "", "names @game, which is not in the save folder"},
    {"DelBeforeABackslash", "del\\GAME.BAT", "", "starts with DEL, one of DOSBox's own"},
    {"DirBeforeADot", "dir.bat", "", "starts with DIR, one of DOSBox's own"},
    {"CommandAlone", "type", "", "starts with TYPE, one of DOSBox's own"},
    {"CommandBeforeEquals", "dir=x", "", "starts with DIR, one of DOSBox's own"},
    {"DosBoxProgramOnItsDrive", "Z:\\CONFIG -writeconf x.conf", "",
     "names the drive Z:, which is not the save folder"},
    // A save refuses it too: DOSBox switches drives and starts no game.
    {"OtherDrive", "z:", "", "must start the game: DOSBox takes a label, a drive letter"},
    {"Redirected", "game > out.txt", "GAME", "holds <, > or |"},
    {"Piped", "game|del game.bat", "GAME", "holds <, > or |"},
    {"Comma", "game,1", "", "names game,1, which is not in the save folder"},
    // DOSBox drops the byte and runs DEL, though "de\x02l" is a folder holding GAME.BAT.
    {"ControlByte", "de\x02l\\GAME.BAT", "", "holds a control character"},
};

class GameLines : public DosBoxRun, public testing::WithParamInterface<GameLine> {};

TEST_P(GameLines, TheTryStartsOnlyWhatDosBoxRunsFromTheFolder) {
  const GameLine& row = GetParam();
  const fs::path c = root_ / "c";
  fs::create_directories(c / "SUB");
  fs::create_directories(c / "Z:");
  fs::create_directories(c / "de\x02l");
  WriteFile(c / "de\x02l" / "GAME.BAT", "exit\r\n");
  for (const char* name : {"GAME", "DEL", "DIR", "TYPE", "MOUNT", "CONFIG", "SUB\\X"}) {
    std::string file = name;
    std::string marker = name;
    if (const auto at = file.find('\\'); at != std::string::npos) {
      file[at] = '/';
      marker.erase(at, 1);
    }
    WriteFile(c / (file + ".BAT"), "@echo off\r\necho " + marker + "> C:\\RAN.TXT\r\nexit\r\n");
  }
  const std::string verdict = Verdict(row.line, c);

  EXPECT_EQ(Run({"mount c \"" + c.string() + "\"", "c:", row.line}), 0);
  const std::string ran = fs::exists(c / "RAN.TXT") ? ReadFile(c / "RAN.TXT") : "";
  EXPECT_EQ(ran, *row.ran ? std::string(row.ran) + "\r\n" : "") << "DOSBox ran another";
  if (*row.accepted) {
    EXPECT_TRUE(verdict.starts_with(row.accepted)) << verdict;
  } else {
    EXPECT_EQ(verdict, "accepted");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GameLines, testing::ValuesIn(kGameLines),
                         [](const auto& instance) { return std::string(instance.param.what); });

// DOSBox drops some control bytes from the mount line and mounts another folder; the rest it
// keeps. Each folder "a<byte>b" holds ID.TXT naming it, and "ab" is there too.
TEST_F(DosBoxRun, ControlBytesInTheMountedPathAreRefusedWhereDosBoxDropsThem) {
  fs::create_directories(root_ / "c");
  fs::create_directories(root_ / "ab");
  WriteFile(root_ / "ab" / "ID.TXT", "dropped\r\n");
  WriteFile(root_ / "ab" / "GAME.BAT", "exit\r\n");
  std::vector<std::string> autoexec{"mount c \"" + (root_ / "c").string() + "\""};
  std::vector<int> bytes;
  for (int byte = 1; byte < 0x20; ++byte) {
    if (byte == '\n' || byte == '\r') continue;  // line breaks are refused on their own
    bytes.push_back(byte);
    const fs::path folder = root_ / ("a" + std::string(1, static_cast<char>(byte)) + "b");
    fs::create_directory(folder);
    WriteFile(folder / "ID.TXT", std::to_string(byte) + "\r\n");
    WriteFile(folder / "GAME.BAT", "exit\r\n");
    autoexec.push_back("mount d \"" + folder.string() + "\"");
    autoexec.push_back("type d:\\ID.TXT >> c:\\SEEN.TXT");
    autoexec.push_back("mount -u d");
  }
  ASSERT_EQ(Run(autoexec), 0) << ReadFile(root_ / "dosbox.log");
  std::istringstream seen(ReadFile(root_ / "c" / "SEEN.TXT"));
  for (const int byte : bytes) {
    std::string line;
    std::getline(seen, line);
    const bool kept = line == std::to_string(byte) + "\r";
    const std::string verdict =
        Verdict("game", root_ / ("a" + std::string(1, static_cast<char>(byte)) + "b"));
    if (kept) {
      EXPECT_EQ(verdict, "accepted") << "byte " << byte;
    } else {
      EXPECT_EQ(line, "dropped\r") << "byte " << byte;
      EXPECT_NE(verdict.find("holds a control character"), std::string::npos)
          << "byte " << byte << ": " << verdict;
    }
  }
}

// A folder of exactly this length in bytes, GAME.BAT in it.
fs::path FolderOfLength(const fs::path& root, std::size_t length) {
  fs::path folder = root;
  while (folder.string().size() + 1 + 100 < length) folder /= std::string(99, 'd');
  folder /= std::string(length - folder.string().size() - 1, 'e');
  fs::create_directories(folder);
  WriteFile(folder / "GAME.BAT", "@echo off\r\necho ran> C:\\RAN.TXT\r\nexit\r\n");
  return folder;
}

TEST_F(DosBoxRun, AMountedPathOf239BytesAbortsDosBoxAndIsRefused) {
  const fs::path fits = FolderOfLength(root_ / "a", 238);
  ASSERT_EQ(fits.string().size(), 238u);
  EXPECT_EQ(Run({"mount c \"" + fits.string() + "\"", "c:", "game"}), 0);
  EXPECT_EQ(ReadFile(fits / "RAN.TXT"), "ran\r\n");
  EXPECT_EQ(Verdict("game", fits), "accepted");

  const fs::path over = FolderOfLength(root_ / "b", 239);
  ASSERT_EQ(over.string().size(), 239u);
  EXPECT_EQ(Run({"mount c \"" + over.string() + "\"", "c:", "game"}), 128 + SIGABRT);
  EXPECT_FALSE(fs::exists(over / "RAN.TXT"));
  EXPECT_EQ(Verdict("game", over),
            "The save folder " + over.string() +
                " is 239 bytes long: DOSBox mounts a path of at most 238 bytes; move the game "
                "to a shorter one");
}

}  // namespace
}  // namespace orvandel
