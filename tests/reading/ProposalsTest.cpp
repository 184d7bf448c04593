// SPDX-License-Identifier: GPL-3.0-or-later
// What a folder of a game's files, without a save, proposes: written down by hand for each row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading/Proposals.h"

namespace orvandel {
namespace {

// Hands hand-written folder names, file lists and archive names to ProposeFromFiles and compares
// the whole proposal with what each row expects. A row of kCases becomes one parameterised test,
// and its fields run straight from the call's arguments to the expected script name, directory,
// pick, program list and note. A second, separate test builds names around the 200-byte limit,
// which would be unreadable as table rows.
struct ProposalCase {
  // Becomes the test's name, so it must be unique and hold only letters, digits or underscores.
  // The label "NoProgram" is also compared in the test's body: renaming that row breaks the check
  // there.
  const char* label;
  const char* folder;
  std::vector<std::string> files;
  const char* archive;
  // Lower case, with a run of refused characters becoming one underscore and none left at the end:
  // "Commander Keen 4 (v1.4) $" gives "commander_keen_4_v1.4.gpe".
  const char* gameName;
  // Keeps the folder's own spelling where it can, as in "games/Keen4". A name FAT refuses, a
  // device name, dots alone or broken UTF-8 take the script's cleaned name instead: "What? Game:2"
  // gives "games/what_game_2".
  const char* gameDir;
  // Empty when nothing is picked, which happens both with no program and with several of which
  // none stands out.
  const char* gameExe;
  // Order counts, as vectors are compared: ordinary programs by name, then installers by name, all
  // in upper case. Names longer than 8.3 are left out here, though the note still counts them.
  std::vector<std::string> programs;
  const char* note;
};

// Ends the note of every row, the one without programs included; the leading blank parts it from
// the sentence before.
const char* const kCheck = " Check them before saving.";

// The rows pin how a pick is made: a sole ordinary program wins, else one named like the folder or
// archive, where the same name beats a mere beginning (DOOM.EXE over DOOM2.EXE for "doom"). An
// installer is picked only when it is the one startable program.
const ProposalCase kCases[] = {
    {"OneProgram",
     "keen4",
     {"KEEN4E.EXE", "EGAGRAPH.CK4", "readme.txt"},
     "",
     "keen4.gpe",
     "games/keen4",
     "KEEN4E.EXE",
     {"KEEN4E.EXE"},
     "Proposed from the folder's files: KEEN4E.EXE of 1 program."},
    {"SeveralOneMatchingTheFolder",
     "Keen4",
     {"keen4e.exe", "CATALOG.EXE", "INSTALL.EXE"},
     "",
     "keen4.gpe",
     "games/Keen4",
     "KEEN4E.EXE",
     {"CATALOG.EXE", "KEEN4E.EXE", "INSTALL.EXE"},
     "Proposed from the folder's files: KEEN4E.EXE of 3 programs."},
    {"SameNameBeatsABeginning",
     "doom",
     {"DOOM.EXE", "DOOM2.EXE", "SETUP.EXE"},
     "",
     "doom.gpe",
     "games/doom",
     "DOOM.EXE",
     {"DOOM.EXE", "DOOM2.EXE", "SETUP.EXE"},
     "Proposed from the folder's files: DOOM.EXE of 3 programs."},
    {"SeveralMatchingTheArchive",
     "unpacked",
     {"GO.BAT", "CK1.EXE", "README.COM"},
     "ck1",
     "unpacked.gpe",
     "games/unpacked",
     "CK1.EXE",
     {"CK1.EXE", "GO.BAT", "README.COM"},
     "Proposed from the folder's files: CK1.EXE of 3 programs."},
    {"SeveralNoneMatching",
     "game",
     {"A.EXE", "B.COM", "setupsnd.exe"},
     "",
     "game.gpe",
     "games/game",
     "",
     {"A.EXE", "B.COM", "SETUPSND.EXE"},
     "Proposed from the folder's files: no program picked of 3 programs; Game Executable's "
     "list offers them."},
    {"OnlyAnInstaller",
     "wolf3d",
     {"INSTALL.EXE", "WOLF3D.SHR"},
     "",
     "wolf3d.gpe",
     "games/wolf3d",
     "INSTALL.EXE",
     {"INSTALL.EXE"},
     "Proposed from the folder's files: INSTALL.EXE of 1 program, an installer, nothing else "
     "being there."},
    {"InstallersAlone",
     "x",
     {"UNINSTAL.EXE", "CONFIGUR.EXE"},
     "",
     "x.gpe",
     "games/x",
     "",
     {"CONFIGUR.EXE", "UNINSTAL.EXE"},
     "Proposed from the folder's files: no program picked of 2 programs; Game Executable's "
     "list offers them."},
    {"LongName",
     "tyrian",
     {"tyrian2000.exe", "SETUP.EXE", "Long Name.bat"},
     "",
     "tyrian.gpe",
     "games/tyrian",
     "SETUP.EXE",
     {"SETUP.EXE"},
     "Proposed from the folder's files: SETUP.EXE of 3 programs, an installer, nothing else "
     "being there. Long Name.bat is longer than 8.3, which DOS does not start as typed: DIR in "
     "DOSBox shows its short name. tyrian2000.exe is longer than 8.3, which DOS does not start "
     "as typed: DIR in DOSBox shows its short name."},
    {"EightKeptNineLong",
     "g",
     {"ABCDEFGH.EXE", "ABCDEFGHI.EXE"},
     "",
     "g.gpe",
     "games/g",
     "ABCDEFGH.EXE",
     {"ABCDEFGH.EXE"},
     "Proposed from the folder's files: ABCDEFGH.EXE of 2 programs. ABCDEFGHI.EXE is longer "
     "than 8.3, which DOS does not start as typed: DIR in DOSBox shows its short name."},
    {"NoProgram",
     "music",
     {"TRACK1.MOD", "EXE", ".EXE"},
     "",
     "music.gpe",
     "games/music",
     "",
     {},
     "Proposed from the folder's files: no program DOS starts as typed (.BAT, .EXE or .COM) at "
     "the folder's top."},
    {"NameWithBlanksAndSigns",
     "Commander Keen 4 (v1.4) $",
     {"KEEN4E.EXE"},
     "",
     "commander_keen_4_v1.4.gpe",
     "games/Commander Keen 4 (v1.4) $",
     "KEEN4E.EXE",
     {"KEEN4E.EXE"},
     "Proposed from the folder's files: KEEN4E.EXE of 1 program."},
    {"NameFatRefuses",
     "What? Game:2",
     {"GAME.EXE"},
     "",
     "what_game_2.gpe",
     "games/what_game_2",
     "GAME.EXE",
     {"GAME.EXE"},
     "Proposed from the folder's files: GAME.EXE of 1 program."},
    {"DeviceName",
     "CON",
     {"GAME.EXE"},
     "",
     "con_game.gpe",
     "games/con_game",
     "GAME.EXE",
     {"GAME.EXE"},
     "Proposed from the folder's files: GAME.EXE of 1 program."},
    {"DotsAndNothingElse",
     "...",
     {"GAME.EXE"},
     "",
     "game.gpe",
     "games/game",
     "GAME.EXE",
     {"GAME.EXE"},
     "Proposed from the folder's files: GAME.EXE of 1 program."},
    {"Utf8Kept",
     "Märchen",
     {"M.EXE"},
     "",
     "m\xc3\xa4rchen.gpe",
     "games/Märchen",
     "M.EXE",
     {"M.EXE"},
     "Proposed from the folder's files: M.EXE of 1 program."},
    {"NotUtf8",
     "M\xe4rchen",
     {"M.EXE"},
     "",
     "m_rchen.gpe",
     "games/m_rchen",
     "M.EXE",
     {"M.EXE"},
     "Proposed from the folder's files: M.EXE of 1 program."},
};

class Proposals : public testing::TestWithParam<ProposalCase> {};

TEST_P(Proposals, AsWrittenDown) {
  const ProposalCase& c = GetParam();
  const FolderProposal got = ProposeFromFiles(c.folder, c.files, c.archive);
  EXPECT_EQ(got.gameName, c.gameName);
  EXPECT_EQ(got.gameDir, c.gameDir);
  EXPECT_EQ(got.gameExe, c.gameExe);
  EXPECT_EQ(got.programs, c.programs);
  // The row's text is made a std::string first, because two char pointers cannot be added.
  EXPECT_EQ(got.note, std::string(c.note) + kCheck);
  // Only a folder of no program at all is no game's.
  EXPECT_EQ(got.programCount == 0, std::string(c.label) == "NoProgram");
}

INSTANTIATE_TEST_SUITE_P(Table, Proposals, testing::ValuesIn(kCases),
                         [](const auto& instance) { return std::string(instance.param.label); });

// The script's name is cut at 200 bytes, never inside a character.
TEST(ProposalScriptName, IsCutAtTwoHundredBytesOnACharactersEdge) {
  // One byte short of the limit, so that what follows it falls on the 200th byte or crosses it.
  const std::string a199(199, 'a');
  const struct {
    std::string folder;
    // The limit leaves out the extension: 199 letters and "b" make 200 bytes, and ".gpe" brings
    // the whole name to 204.
    std::string gameName;
  } cases[] = {
      {a199, a199 + ".gpe"},
      {a199 + "b", a199 + "b.gpe"},
      {a199 + "bc", a199 + "b.gpe"},
      {a199 + "\xc3\xa4", a199 + ".gpe"},  // the "ä" would be cut in two
      {a199 + "b\xc3\xa4", a199 + "b.gpe"},
  };
  for (const auto& [folder, gameName] : cases) {
    // The length is printed on failure, since names this long are hard to tell apart by eye.
    EXPECT_EQ(ProposeFromFiles(folder, {"GAME.EXE"}).gameName, gameName) << folder.size();
  }
}

}  // namespace
}  // namespace orvandel
