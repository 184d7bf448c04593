// SPDX-License-Identifier: GPL-3.0-or-later
// What a save wrote opens as it was: saved again, the three files come out byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "binding/KeyTable.h"
#include "output/GameConfigSave.h"
#include "output/OutputError.h"
#include "reading/LoadGameConfig.h"
#include "reading/SettingsText.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::SettingsText;

// Saves generated settings into one scratch directory, loads them back, saves the result into a
// second and compares both directories as maps from file name to bytes. Save is given no path, yet
// its files are looked for in the scratch directory made just before, so that order must stay. The
// golden tests load stored sets instead and compare the settings as text.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The key is the bare file name, without its directory, so that maps of two different
    // directories can be equal.
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// Draws from one seeded engine, so a run repeats with the same standard library. Every draw moves
// the engine on: adding or dropping one changes all the settings generated after it.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Texts of blanks, quotes, shell and batch characters and bytes beyond ASCII; with plain set
  // only characters the script writes unquoted.
  std::string Text(bool plain, std::size_t longest = 12) {
    static const std::string kPlain = "abcXYZ019_./,+@%:=-";
    // The bytes beyond ASCII are drawn one by one, so a text may hold half of a UTF-8 character,
    // or 0xFF, which UTF-8 never uses.
    static const std::string kAny = kPlain + " \t'\"$`\\;&|*?~#[](){}<>!^\xc3\xa4\xff";
    const std::string& from = plain ? kPlain : kAny;
    std::string text;
    // Below leaves out its bound, hence the + 1: with longest 12 the length is 0 to 12, and an
    // empty text is possible.
    for (std::size_t n = Below(longest + 1); n > 0; --n) text += from[Below(from.size())];
    return text;
  }

  // Gives 0 to n - 1. n must be at least 1, since 0 - 1 would wrap to the largest size_t.
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937 random_;
};

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (const auto& key : KeyTable()) {
    if (key.keyName) names.emplace_back(*key.keyName);
  }
  names.emplace_back();  // an unbound button
  return names;
}

// Turns CheckSettings' exception into a yes or no for the redraw loop in Generated; exceptions
// other than InvalidSettings pass through.
bool Writable(const GameSettings& s) {
  if (s.GameName.empty()) return false;
  try {
    CheckSettings(s);
    return true;
  } catch (const InvalidSettings&) {
    return false;
  }
}

// Every pick of both lists and none, every set of flags, every key name on every bindable
// button in turn, and both forms of the script.
GameSettings Generated(int round, Generator& g) {
  static const std::vector<std::string> keys = KeyNames();
  GameSettings s;
  const bool plain = round % 2 == 0;
  // Random texts may break the rules for settings, so all four are drawn again together until a
  // set passes.
  do {
    s.GameName = g.Text(round % 3 != 0);
    if (round % 7 == 0) s.GameName = "." + s.GameName;  // hidden, as ".gpe"
    s.DosBoxDir = g.Text(plain);
    s.GameDir = g.Text(plain);
    if (round % 5 == 0) s.GameDir += "/" + g.Text(plain);
    s.GameExe = g.Text(false, 20);
  } while (!Writable(s));
  // The remainder 7 leaves the choice unset, which is the "none" case; 0 to 6 pick an item. The
  // RAM choice does the same with 4.
  if (round % 8 < 7) s.CyclesChoice = round % 8;
  if (round % 5 < 4) s.RamChoice = round % 5;
  s.OverclockChoice = round % 7;
  constexpr bool GameSettings::*kFlags[] = {&GameSettings::SoundBlaster, &GameSettings::Gus,
                                            &GameSettings::PcSpeaker,    &GameSettings::Xms,
                                            &GameSettings::Ems,          &GameSettings::Umb};
  // The round's six low bits are the flags: round 5, binary 000101, sets SoundBlaster and
  // PcSpeaker. All 64 sets come up within 64 rounds.
  for (int bit = 0; bit < 6; ++bit) s.*kFlags[bit] = (round >> bit) & 1;
  // Starts ten keys further on each round, so that a button meets different keys; the remainder
  // below wraps at the list's end.
  int next = round * 10;
  for (const auto& info : PadButtons()) {
    if (info.padNumber)
      s.Binding(info.button) = keys[static_cast<std::size_t>(next++) % keys.size()];
  }
  return s;
}

TEST(RoundTrip, EverySaveOpensAndSavesAgainByteForByte) {
  Generator g(20261222);
  int quoted = 0, plain = 0;
  for (int round = 0; round < 400; ++round) {
    const GameSettings s = Generated(round, g);
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + SettingsText(s));
    ScratchDir first(test::MemoryBacked());
    GameConfigSave().Save(s);
    const auto written = FilesIn(first.path());
    // Stops the test here if the count is wrong, before at() looks up the script by name.
    ASSERT_EQ(written.size(), 3u);
    (written.at(s.GameName).find("DIRROOT='") != std::string::npos ? quoted : plain) += 1;

    const LoadedGameConfig loaded = LoadGameConfig(first.path().string());
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.script, s.GameName);
    EXPECT_EQ(NotesText(loaded.notes), "");
    // Generated always sets an overclock, but loading gives none back; the second save must match
    // even so.
    EXPECT_EQ(loaded.settings.OverclockChoice, std::nullopt);

    ScratchDir second(test::MemoryBacked());
    GameConfigSave().Save(loaded.settings);
    ASSERT_EQ(FilesIn(second.path()), written);
    // The EXPECT checks do not end the test, so this stops after the first failing round.
    if (HasFailure()) break;
  }
  // Both forms of the script were written.
  EXPECT_GT(quoted, 100);
  // Guards the generator: if it came to yield one form almost only, the rounds would still pass
  // while testing little of the other.
  EXPECT_GT(plain, 100);
}

void ExpectOpens(const std::string& set, const std::string& expected) {
  const LoadedGameConfig loaded =
      LoadGameConfig(std::string(ORVANDEL_TEST_SOURCE_DIR) + "/output/golden/" + set);
  EXPECT_TRUE(loaded.found);
  EXPECT_EQ(loaded.script, "keen.gpe");
  EXPECT_EQ(NotesText(loaded.notes), "");
  EXPECT_EQ(SettingsText(loaded.settings), expected);
}

TEST(Golden, FullSaveOpensWithEveryValue) {
  ExpectOpens("full",
              "Game Name: keen.gpe\n"
              "DosBox Directory: dosbox\n"
              "Game Directory: games/keen\n"
              "Game Executable: KEEN4E.EXE\n"
              "GP2X Overclock: none\n"
              "CPU Cycles: 2000\n"
              "Amount of RAM: 4\n"
              "Flags: on on on on on on\n"
              "U: key_up\nL: key_left\nD: key_down\nR: key_right\n"
              "L1: key_kp_minus\nR1: key_kp_divide\nA: key_space\nY: key_enter\nB: key_lctrl\n"
              "X: key_lalt\nSelect: key_f1\nStart: key_esc\n+: key_y\n-: key_n\n");
}

// The lists' lines of a fresh save are those of 1800 cycles and 8 MB: those items are picked.
TEST(Golden, FreshSaveOpensWithTheListsItsLinesName) {
  // The four directions carry keys even in a fresh save, while the other ten buttons read as
  // unbound.
  ExpectOpens("fresh",
              "Game Name: keen.gpe\n"
              "DosBox Directory: \n"
              "Game Directory: \n"
              "Game Executable: \n"
              "GP2X Overclock: none\n"
              "CPU Cycles: 1800\n"
              "Amount of RAM: 8\n"
              "Flags: off off off off off off\n"
              "U: key_up\nL: key_left\nD: key_down\nR: key_right\n"
              "L1: \nR1: \nA: \nY: \nB: \nX: \nSelect: \nStart: \n+: \n-: \n");
}

}  // namespace
}  // namespace orvandel
