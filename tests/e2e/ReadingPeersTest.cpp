// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration as DOSBox itself writes it (config -writeconf: every section, a comment on
// every key, its own machine, the batch lines after the game's command) opens with every value
// the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
                         [](const auto& instance) { return std::string(instance.param.name); });

// A configuration edited by hand in ways DOSBox reads on: case, blanks, line ends, comments,
// sections reordered, unknown and repeated, keys repeated and missing, odd values, vertical tabs
// and form feeds, blank and comment lines in [autoexec].
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  std::string Mutated(const std::string& base) {
    std::vector<std::string> lines;
    std::istringstream in(base);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (Chance(3)) Reorder(lines);
    for (int n = Below(4); n > 0; --n) OddValue(lines);
    if (Chance(4)) Erase(lines, RandomKeyLine(lines));
    if (Chance(4)) Duplicate(lines);
    if (Chance(4)) Insert(lines, Pick({"[extra]", "[dos2]", "[ dos ]", "[dos ]", "[]", "[x"}));
    if (Chance(4)) Insert(lines, Pick({"# xms=false", "%umb=false", "", "  # [dos]"}));
    if (Chance(3)) AfterDrive(lines, Pick({"", "# start", "%x", "  ", "[foo]"}));
    for (auto& line : lines) {
      if (line.empty() || line == "c:" || line.find('"') != std::string::npos) continue;
      if (Chance(10)) line = Pick({" ", "\t", "\f", "\v", "  \t"}) + line;
      if (Chance(10)) line += Pick({" ", "\t", "\f", "\v", " \r"});
      if (Chance(8)) Recase(line);
      if (Chance(10) && line.find('=') != std::string::npos) {
        line.insert(line.find('=') + 1, Pick({" ", "\t", "\v", " \f"}));
      }
    }
    const std::string ending = Pick({"\n", "\n", "\n", "\r\n", "\r\r\n"});
    std::string text;
    for (const auto& line : lines) text += line + ending;
    return text;
  }

 private:
  bool Chance(int in) { return Below(in) == 0; }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Pick(std::initializer_list<const char*> from) {
    return *(from.begin() + Below(static_cast<int>(from.size())));
  }

  std::size_t RandomKeyLine(const std::vector<std::string>& lines) {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      for (const char* key :
           {"memsize=", "cycles=", "sbtype=", "gus=", "pcspeaker=", "xms=", "ems=", "umb="}) {
        if (lines[i].starts_with(key)) keys.push_back(i);
      }
    }
    return keys.empty() ? lines.size()
                        : keys[static_cast<std::size_t>(Below(static_cast<int>(keys.size())))];
  }

  static void Erase(std::vector<std::string>& lines, std::size_t at) {
    if (at < lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void Insert(std::vector<std::string>& lines, const std::string& line) {
    lines.insert(lines.begin() + Below(static_cast<int>(lines.size()) + 1), line);
  }

  void AfterDrive(std::vector<std::string>& lines, const std::string& line) {
    const auto drive = std::find(lines.begin(), lines.end(), "c:");
    if (drive != lines.end()) lines.insert(drive + 1, line);
  }

  void Recase(std::string& line) {
    const std::size_t end = std::min(line.find('='), line.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (Chance(2)) line[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    }
  }

  void OddValue(std::vector<std::string>& lines) {
    const std::size_t at = RandomKeyLine(lines);
    if (at >= lines.size()) return;
    std::string& line = lines[at];
    const std::string key = line.substr(0, line.find('=') + 1);
    if (key == "memsize=") {
      line = key + Pick({"08", "8 # ram", "abc", "16", "2", "+4", "1x", ""});
    } else if (key == "cycles=") {
      line = key + Pick({"fixed 1200", "FIXED 1200", "max", "3000", "01400", "1200x", "auto",
                         "fixed\t1600", ""});
    } else if (key == "sbtype=") {
      line = key + Pick({"sbpro", "sbpro1", "gb", "NONE", "none # c", "", "Sb16"});
    } else {
      line = key + Pick({"yes", "0", "off x", "nope", "", "enabled", "dfoo", "FALSE", "of",
                         "true # c", "1"});
    }
  }

  void Duplicate(std::vector<std::string>& lines) {
    const std::size_t at = RandomKeyLine(lines);
    if (at >= lines.size()) return;
    const std::string line = lines[at];
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, line);
    OddValue(lines);
  }

  // The sections before [autoexec] shuffled; [autoexec] now and then first.
  void Reorder(std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> autoexec;
    for (const auto& line : lines) {
      if (line == "[autoexec]" || (!autoexec.empty() && !line.starts_with('['))) {
        autoexec.push_back(line);
      } else if (line.starts_with('[') || blocks.empty()) {
        blocks.push_back({line});
      } else {
        blocks.back().push_back(line);
      }
    }
    std::shuffle(blocks.begin(), blocks.end(), random_);
    if (Chance(3))
      blocks.insert(blocks.begin(), autoexec);
    else
      blocks.push_back(autoexec);
    lines.clear();
    for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
  }

  std::mt19937 random_;
};

// DOSBox trims these from a line that holds more; DOS runs a line of nothing else as nothing.
constexpr const char* kDosBoxBlanks = " \t\r\n\f";

std::string TrimmedOfBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(kDosBoxBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kDosBoxBlanks) + 1 - first);
}

// The values DOSBox holds, from the file its config -writeconf wrote: the eight keys, and of
// [autoexec] the first command after "c:" that runs something.
std::map<std::string, std::string> HeldByDosBox(const std::string& written) {
  std::map<std::string, std::string> held;
  std::istringstream in(written);
  std::string section;
  bool afterDrive = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) {
      section = line;
    } else if (section == "[autoexec]") {
      if (TrimmedOfBlanks(line).empty() || line.starts_with('#')) continue;
      if (afterDrive && !held.contains("exe")) held["exe"] = line;
      afterDrive = afterDrive || line == "c:" || line == "C:";
    } else if (const auto eq = line.find('='); eq != std::string::npos && !line.starts_with('#')) {
      held[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return held;
}

TEST(EditedByHand, EveryValueIsDosBoxsOrHasANote) {
  test::NeedPrograms({"dosbox", "timeout", "xargs"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  fs::create_directories(root / "home");
  const std::string base = test::Fixture("output/golden/full/dosbox.conf");
  constexpr int kConfs = 160;
  Mutator mutator(20270103);
  std::vector<std::string> confs;
  for (int i = 0; i < kConfs; ++i) {
    confs.push_back(mutator.Mutated(base));
    fs::create_directory(root / std::to_string(i));
    WriteFile(root / std::to_string(i) / "dosbox.conf", confs.back());
  }
  // Eight DOSBoxes at a time, each writing back what it read.
  WriteFile(root / "each.sh",
            "cd \"$1\" && timeout 30 dosbox -noautoexec -conf dosbox.conf "
            "-c 'config -writeconf held.conf' -c exit > dosbox.log 2>&1\n");
  std::string numbers;
  for (int i = 0; i < kConfs; ++i) numbers += std::to_string(i) + "\n";
  WriteFile(root / "numbers", numbers);
  ASSERT_EQ(test::RunProgram({"sh", "-c", "xargs -P 8 -n 1 sh each.sh < numbers"}, root,
                             {{"HOME", (root / "home").string()},
                              {"SDL_VIDEODRIVER", "dummy"},
                              {"SDL_AUDIODRIVER", "dummy"}},
                             root / "xargs.log"),
            0)
      << ReadFile(root / "xargs.log");

  const std::pair<const char*, const char*> kFields[] = {
      {"memsize", "memsize="},     {"cycles", "cycles="}, {"sbtype", "sbtype="}, {"gus", "gus="},
      {"pcspeaker", "pcspeaker="}, {"xms", "xms="},       {"ems", "ems="},       {"umb", "umb="},
      {"exe", "Game Executable"}};
  int changed = 0;  // fields DOSBox runs otherwise than the save wrote them
  for (int i = 0; i < kConfs; ++i) {
    const fs::path dir = root / std::to_string(i);
    SCOPED_TRACE("dosbox.conf " + std::to_string(i) + ":\n" + confs[static_cast<std::size_t>(i)]);
    auto held = HeldByDosBox(ReadFile(dir / "held.conf"));
    ASSERT_EQ(held.count("umb"), 1u) << ReadFile(dir / "dosbox.log");
    const LoadedGameConfig loaded = LoadGameConfig(dir.string());
    const GameSettings& s = loaded.settings;
    const std::string notes = NotesText(loaded.notes);
    const auto item = [](const auto& items, std::optional<int> choice) {
      return choice ? std::string(items[static_cast<std::size_t>(*choice)]) : "none";
    };
    const auto listed = [](const auto& items, const std::string& value) {
      return std::find(items.begin(), items.end(), value) != items.end() ? value : "none";
    };
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    const std::string exe = TrimmedOfBlanks(s.GameExe);
    const std::map<std::string, std::pair<std::string, std::string>> compared = {
        {"memsize", {item(RamItems(), s.RamChoice), listed(RamItems(), held["memsize"])}},
        {"cycles", {item(CyclesItems(), s.CyclesChoice), listed(CyclesItems(), held["cycles"])}},
        {"sbtype", {flag(s.SoundBlaster), flag(held["sbtype"] != "none")}},
        {"gus", {flag(s.Gus), held["gus"]}},
        {"pcspeaker", {flag(s.PcSpeaker), held["pcspeaker"]}},
        {"xms", {flag(s.Xms), held["xms"]}},
        {"ems", {flag(s.Ems), held["ems"]}},
        {"umb", {flag(s.Umb), held["umb"]}},
        {"exe", {exe, held["exe"]}},
    };
    const std::map<std::string, std::string> saved = {
        {"memsize", "4"}, {"cycles", "2000"},    {"sbtype", "true"},
        {"gus", "true"},  {"pcspeaker", "true"}, {"xms", "true"},
        {"ems", "true"},  {"umb", "true"},       {"exe", "KEEN4E.EXE"}};
    for (const auto& [field, named] : kFields) {
      const auto& [read, dosBox] = compared.at(field);
      if (dosBox != saved.at(field)) ++changed;
      if (read == dosBox) continue;
      // A flag is shown as DOSBox runs it, whatever word the file uses.
      const bool isFlag = dosBox == "true" || dosBox == "false";
      EXPECT_FALSE(isFlag) << field << ": read " << read << ", DOSBox holds " << dosBox;
      EXPECT_NE(notes.find(named), std::string::npos)
          << field << ": read " << testing::PrintToString(read) << ", DOSBox holds "
          << testing::PrintToString(dosBox) << ", no note:\n"
          << notes;
    }
  }
  // The edits reach what DOSBox runs, not only how the file looks.
  EXPECT_GT(changed, kConfs / 2);
}

}  // namespace
}  // namespace orvandel
