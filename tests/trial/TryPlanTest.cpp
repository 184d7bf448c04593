// SPDX-License-Identifier: GPL-3.0-or-later
// What a try refuses before it writes anything, and how it finds the game's program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "output/Fixtures.h"
#include "output/OutputError.h"
#include "support/EnumNames.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/ScratchDir.h"
#include "trial/DosProgram.h"
#include "trial/GameTry.h"
#include "trial/TryFixtures.h"
#include "trial/TryPlan.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

// Runs the checks that come before a try against folders built afresh in a scratch directory, and
// compares exact messages, paths and words. A refusal row changes one shared arrangement of
// folders, settings and environment; the test then calls Start and demands the expected exception
// and an unchanged folder tree. A lookup row asks for one word in a tree of similarly named
// programs, folders and links. The remaining tests cut the program's word out of a command line,
// and call PlanTry with names that belong to DOSBox itself.
struct Arrangement {
  fs::path root;
  std::string saveFolder;
  GameSettings settings = test::FullSettings();
  // Applied only after arrange has run, so a row can overwrite a default or add a variable such as
  // PATH. std::nullopt asks for a variable that is absent, which differs from one set to an empty
  // text.
  std::map<std::string, std::optional<std::string>> env;
};

struct Refusal {
  const char* what;
  std::function<void(Arrangement&)> arrange;
  // A function rather than a text, because the messages quote paths below a scratch folder whose
  // name is known only when the test runs.
  std::function<std::string(const fs::path& root)> message;
  std::optional<Field> field = std::nullopt;  // refused as Save refuses settings, naming it
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in reports; without
// it the struct would be shown as raw bytes.
void PrintTo(const Refusal& x, std::ostream* os) { *os << x.what; }

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, GiveOneMessageAndWriteNothing) {
  const Refusal& row = GetParam();
  test::ScratchDir scratch;
  Arrangement a;
  // Symbolic links in the temporary path are resolved first, so the expected paths built from root
  // hold none above the scratch folder.
  a.root = fs::canonical(scratch.path());
  a.saveFolder = (a.root / "save").string();
  fs::create_directories(a.root / "save");
  fs::create_directories(a.root / "tmp");
  fs::create_directories(a.root / "bin");
  WriteFile(a.root / "save" / "KEEN4E.EXE", "MZ");
  // A script that ends at once serves as DOSBox, so the rows about folders and settings get past
  // the search for it without an installed DOSBox.
  test::WriteProgram(a.root / "dosbox", "exit 0\n");
  // TMPDIR lies below root, so anything left in the folder it names would show up in the snapshot.
  a.env = {{"ORVANDEL_DOSBOX", (a.root / "dosbox").string()},
           {"TMPDIR", (a.root / "tmp").string()}};
  row.arrange(a);
  // Taken after arrange, so the files a row creates itself count as already there.
  const auto before = test::Snapshot(a.root);
  // Declared before game, hence destroyed after it: the row's variables are still in place while
  // game is torn down.
  test::EnvironmentGuard env;
  for (const auto& [key, value] : a.env) env.Change(key, value);

  GameTry game;
  try {
    game.Start(a.settings, a.saveFolder);
    // Records the failure without returning, so the checks below on Running and on the folder tree
    // still run.
    ADD_FAILURE() << "the try started";
  } catch (const TryRefused& e) {
    // The kind of exception is checked along with the text: a row that names a field fails here,
    // and a row without one fails in the handler below.
    EXPECT_EQ(row.field, std::nullopt) << e.what();
    EXPECT_EQ(e.what(), row.message(a.root));
  } catch (const InvalidSettings& e) {
    EXPECT_EQ(row.field, e.field()) << e.what();
    EXPECT_EQ(e.what(), row.message(a.root));
  }
  EXPECT_FALSE(game.Running());
  EXPECT_EQ(test::Snapshot(a.root), before);
}

const Refusal kRefusals[] = {
    {"NoDosBox",
     [](Arrangement& a) {
       a.env["ORVANDEL_DOSBOX"] = std::nullopt;
       // PATH holds only the empty bin folder, so a DOSBox installed on the test machine cannot be
       // found.
       a.env["PATH"] = (a.root / "bin").string();
     },
     [](const fs::path&) {
       return std::string("Trying a game needs DOSBox: install the Debian package dosbox");
     }},
    {"NoDosBoxComesFirst",
     [](Arrangement& a) {
       // Three things are wrong at once: no DOSBox, no save folder and no command. Expecting only
       // the first message pins the order of the checks.
       a.env["ORVANDEL_DOSBOX"] = std::nullopt;
       a.env["PATH"] = (a.root / "bin").string();
       a.saveFolder = (a.root / "gone").string();
       a.settings.GameExe.clear();
     },
     [](const fs::path&) {
       return std::string("Trying a game needs DOSBox: install the Debian package dosbox");
     }},
    {"VariableNamesNothing",
     [](Arrangement& a) { a.env["ORVANDEL_DOSBOX"] = (a.root / "nowhere").string(); },
     [](const fs::path& root) {
       return "Trying a game needs DOSBox: ORVANDEL_DOSBOX names " + (root / "nowhere").string() +
              ", which is not a program on this computer";
     }},
    {"VariableNamesAFileThatDoesNotRun",
     [](Arrangement& a) {
       // The same command as in the working script, but written by WriteFile, which unlike
       // WriteProgram is not followed by a call that grants permission to execute.
       WriteFile(a.root / "notes", "exit 0\n");
       a.env["ORVANDEL_DOSBOX"] = (a.root / "notes").string();
     },
     [](const fs::path& root) {
       return "Trying a game needs DOSBox: ORVANDEL_DOSBOX names " + (root / "notes").string() +
              ", which is not a program on this computer";
     }},
    {"VariableNamesNoProgramOnPath",
     [](Arrangement& a) {
       // A bare name without a slash is looked up on PATH, and the message repeats it as typed
       // instead of giving a path.
       a.env["ORVANDEL_DOSBOX"] = "dosbox-x9";
       a.env["PATH"] = (a.root / "bin").string();
     },
     [](const fs::path&) {
       return std::string(
           "Trying a game needs DOSBox: ORVANDEL_DOSBOX names dosbox-x9, which is not a program "
           "on this computer");
     }},
    {"SaveFolderMissing", [](Arrangement& a) { a.saveFolder = (a.root / "gone").string(); },
     [](const fs::path& root) {
       return "The save folder " + (root / "gone").string() + " does not exist";
     }},
    {"SaveFolderIsAFile",
     [](Arrangement& a) { a.saveFolder = (a.root / "save" / "KEEN4E.EXE").string(); },
     [](const fs::path& root) {
       return "The save folder " + (root / "save" / "KEEN4E.EXE").string() + " is not a folder";
     }},
    {"SaveFolderWithADoubleQuote",
     [](Arrangement& a) {
       fs::create_directory(a.root / "say \"hi\"");
       // The folder holds the program too, so the double quote is the only reason left to refuse.
       WriteFile(a.root / "say \"hi\"" / "KEEN4E.EXE", "MZ");
       a.saveFolder = (a.root / "say \"hi\"").string();
     },
     [](const fs::path& root) {
       return "The save folder " + (root / "say \"hi\"").string() +
              " holds a double quote or a line break, which DOSBox cannot mount: move the game "
              "to a folder without one";
     }},
    {"GameExecutableEmpty", [](Arrangement& a) { a.settings.GameExe.clear(); },
     [](const fs::path&) {
       // The sentence has no subject, because the exception carries the field separately.
       return std::string("is empty: trying the game needs the DOS command that starts it");
     },
     Field::GameExe},
    {"GameExecutableBlank", [](Arrangement& a) { a.settings.GameExe = " \t "; },
     [](const fs::path&) {
       return std::string("is empty: trying the game needs the DOS command that starts it");
     },
     Field::GameExe},
    {"GameExecutableNotInTheSaveFolder", [](Arrangement& a) { a.settings.GameExe = "keen5 /x"; },
     [](const fs::path& root) {
       // The message names keen5 and not "keen5 /x": only the command word is looked up, without
       // its switch.
       return "names keen5, which is not in the save folder " + (root / "save").string() +
              ": DOS starts it from C:\\, which is that folder, as a .COM, .EXE or .BAT file";
     },
     Field::GameExe},
    {"SaveRefusesTheGameName", [](Arrangement& a) { a.settings.GameName = "Mapper.txt"; },
     [](const fs::path&) {
       // The row types Mapper.txt and is still refused, so the comparison with the reserved name
       // ignores case.
       return std::string("must not be mapper.txt: the launch script would replace that file");
     },
     Field::GameName},
    {"SaveRefusesALineBreak", [](Arrangement& a) { a.settings.GameExe = "KEEN4E\nformat c:"; },
     [](const fs::path&) {
       return std::string("must not contain a line break or a NUL character");
     },
     Field::GameExe},
};

// The row's name becomes part of the test's name, so what must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Refusals, testing::ValuesIn(kRefusals),
                         [](const auto& instance) { return std::string(instance.param.what); });

struct Lookup {
  const char* word;
  const char* found;  // below the folder; nullptr: DOS finds nothing
};

void PrintTo(const Lookup& x, std::ostream* os) { *os << x.word; }

class DosFinds : public testing::TestWithParam<Lookup> {};

TEST_P(DosFinds, TheProgramAsDosFindsItFromTheRoot) {
  const Lookup& row = GetParam();
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  // dir.exe is a folder whose name looks like a program's, for the row that must not find it.
  for (const char* dir : {"Games/Keen", "dir.exe", "Tools"}) fs::create_directories(root / dir);
  for (const char* file : {"DOOM.EXE", "game.com", "GAME.EXE", "Game.bat", "run.bat", "RUN.EXE",
                           "readme.txt", "Games/Keen/KEEN4E.EXE", "Tools/setup.bat"}) {
    WriteFile(root / file, "MZ");
  }
  // Link targets are relative to the folder of the link: the first reaches DOOM.EXE, the second
  // leads nowhere.
  fs::create_symlink("DOOM.EXE", root / "link.exe");
  fs::create_symlink("nowhere.exe", root / "broken.exe");
  const auto found = FindDosProgram(root.string(), row.word);
  if (row.found) {
    // The path comes back in the spelling found on disk: the word doom gives DOOM.EXE.
    EXPECT_EQ(found, (root / row.found).string());
  } else {
    EXPECT_EQ(found, std::nullopt);
  }
}

// An extension that is typed is final: doom.com finds nothing although DOOM.EXE exists. A drive
// and a leading backslash mean the root, and each folder is matched without regard to case, so
// c:\games\keen\keen4e ends at Games/Keen/KEEN4E.EXE.
const Lookup kLookups[] = {
    {"doom", "DOOM.EXE"},
    {"Doom.Exe", "DOOM.EXE"},
    {"doom.com", nullptr},
    {"doom.bat", nullptr},
    {"game", "game.com"},  // .COM before .EXE before .BAT
    {"GAME.BAT", "Game.bat"},
    {"run", "RUN.EXE"},
    {"readme.txt", nullptr},  // DOS starts only programs and batch files
    {"readme", nullptr},
    {"dir", nullptr},  // a folder, not a program
    {"link", "link.exe"},
    {"broken", nullptr},
    {"games\\keen\\keen4e", "Games/Keen/KEEN4E.EXE"},
    {"\\GAMES\\KEEN\\KEEN4E.EXE", "Games/Keen/KEEN4E.EXE"},
    {"c:\\games\\keen\\keen4e", "Games/Keen/KEEN4E.EXE"},
    {"C:DOOM", "DOOM.EXE"},
    {"keen4e", nullptr},  // only in a subfolder
    {"games\\keen4e", nullptr},
    {"tools\\setup", "Tools/setup.bat"},
    {"nosuch\\setup", nullptr},
    {"readme.txt\\doom", nullptr},  // a file is no folder
};

// Without a name function the rows are numbered, since words with dots, colons and backslashes are
// not valid test names.
INSTANTIATE_TEST_SUITE_P(Rows, DosFinds, testing::ValuesIn(kLookups));

// Only one at sign is dropped, along with the blanks on both sides of it: " @ \tgame /x" gives
// game, while "@@game" keeps its second sign and gives @game.
TEST(DosCommandWord, IsWhatComesAfterABatchLinesAtSignUpToABlankTabSwitchOrEquals) {
  const std::pair<const char*, const char*> cases[] = {
      {"KEEN4E.EXE", "KEEN4E.EXE"},
      {"doom -nomonsters", "doom"},
      {"  \tkeen /nosound", "keen"},
      {"doom/x", "doom"},
      {"games\\keen\\keen4e", "games\\keen\\keen4e"},
      {"", ""},
      {" \t ", ""},
      {"game=1", "game"},
      {"@game", "game"},
      {" @ \tgame /x", "game"},
      {"@@game", "@game"},
      {"@", ""},
  };
  for (const auto& [command, word] : cases) EXPECT_EQ(DosCommandWord(command), word) << command;
}

// A name DOSBox takes for its own is refused even where the folder has a program of that name.
TEST(DosBoxNames, AreRefusedAsTheGameExecutable) {
  test::ScratchDir scratch;
  const fs::path c = fs::canonical(scratch.path());
  for (const char* list : {"dosbox_commands.txt", "dosbox_programs.txt"}) {
    for (const std::string& name : test::FixtureLines(list)) {
      WriteFile(c / (name + ".BAT"), "exit\r\n");
      // Names a program that exists, so the search for DOSBox succeeds and the refusal comes from
      // the settings.
      test::EnvironmentGuard env({{"ORVANDEL_DOSBOX", "/bin/true"}});
      GameSettings settings = test::FullSettings();
      // Each name is tried bare and with an extension and a switch, so neither addition may hide
      // it from the check.
      for (const std::string& line : {name, name + ".bat /x"}) {
        settings.GameExe = line;
        EXPECT_THROW(PlanTry(settings, c.string()), InvalidSettings) << line;
      }
    }
  }
}

}  // namespace
}  // namespace orvandel
