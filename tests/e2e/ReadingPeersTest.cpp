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
#include "reading/DosBoxProbes.h"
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

// DOSBox is the judge here: it runs configurations that were saved, edited at random or taken from
// checked-in probes, and what it held, ran, opened or bound is compared with what LoadGameConfig
// reads or a probe records. Two mutators with fixed seeds make the edited texts. HeldByDosBox
// parses a configuration written back, while RunAutoexecs and EndedByKeys run whole batches in
// parallel and return results by index. Runs share no output files, since each works in a numbered
// folder of its own. Where reading and DOSBox differ, some tests accept the difference if a note
// names it.
struct Written {
  const char* name;
  const char* dosBoxDir;  // one folder each, so the mount line parts them one way
  const char* gameDir;
  // An index into the window's cycles list; ram is one into the memory list.
  int cycles;
  int ram;
  bool flags;
};

void PrintTo(const Written& row, std::ostream* out) { *out << row.name; }

// PercentSigns is here because the mount line sits in [autoexec], which DOSBox runs as a batch
// file, where a % sign has a meaning of its own.
const Written kWritten[] = {
    {"AllOn", "My Dosbox", "Space Quest", 6, 0, true},
    {"AllOff", "dosbox", "keen", 0, 3, false},
    {"PercentSigns", "100%", "50%x", 3, 1, true},
};

class WrittenByDosBox : public testing::TestWithParam<Written> {};

TEST_P(WrittenByDosBox, OpensWithEveryValue) {
  const Written& row = GetParam();
  test::NeedPrograms({"dosbox", "timeout"});
  // The skip or failure inside NeedPrograms returns from that function alone. Without this check
  // the body would go on and start programs that are not installed.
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
  // The save writes into the current folder, so the test enters the game folder first and leaves
  // it afterwards.
  fs::current_path(game);
  GameConfigSave().Save(s);
  fs::current_path(root);
  // The card moved into the scratch tree, and a batch line after the game's command.
  WriteFile(game / "dosbox.conf",
            test::OnScratchCard(ReadFile(game / "dosbox.conf"), root) + "echo after\n");
  // Run as the game's command, this makes DOSBox write out its settings while they are in force,
  // then exit before the timeout.
  WriteFile(game / "RUN.BAT", "@echo off\r\nconfig -writeconf written.conf\r\nexit\r\n");

  ASSERT_EQ(test::RunProgram({"timeout", "30", "dosbox", "-conf", "dosbox.conf"}, game,
                             {{"HOME", (root / "home").string()},
                              {"SDL_VIDEODRIVER", "dummy"},
                              {"SDL_AUDIODRIVER", "dummy"}},
                             game / "dosbox.log"),
            0)
      << ReadFile(game / "dosbox.log");
  std::string written = ReadFile(game / "written.conf");
  // This header and the machine line after it show that the text is DOSBox's own writing and not a
  // copy of the saved file.
  ASSERT_NE(written.find("# This is the configuration file for DOSBox"), std::string::npos);
  ASSERT_NE(written.find("\nmachine=svga_s3\n"), std::string::npos);
  // The card back where the handheld has it.
  const std::string card = (root / "sd").string() + "/";
  // The search goes on from the start of the replaced text, so it ends only as long as kCardRoot
  // does not itself begin with the scratch path.
  for (auto at = written.find(card); at != std::string::npos; at = written.find(card, at)) {
    written.replace(at, card.size(), kCardRoot);
  }

  // The configuration alone: the mount line gives the two directories.
  const fs::path opened = root / "opened";
  // A fresh folder, because the game folder also holds the script and mapper.txt, which the first
  // load must not find.
  fs::create_directory(opened);
  WriteFile(opened / "dosbox.conf", written);
  LoadedGameConfig loaded = LoadGameConfig(opened.string());
  // Game Name and the bindings come from the script and mapper.txt, so without those files the
  // name is empty and the bindings are the initial ones. All other values must come from
  // dosbox.conf.
  GameSettings expected = s;
  expected.GameName.clear();
  expected.Bindings = GameSettings::InitialBindings();
  EXPECT_EQ(test::SettingsText(loaded.settings), test::SettingsText(expected));
  EXPECT_EQ(NotesText(loaded.notes),
            "no launch script in the folder; Game Name left empty\n"
            "mapper.txt: not in the folder; nothing taken from it\n");

  // Beside the script and mapper.txt the save wrote, whose folder the mount line agrees with.
  for (const char* name : {"keen.gpe", "mapper.txt"}) fs::copy_file(game / name, opened / name);
  // With the two files present the same configuration gives the saved settings in full, and no
  // note is left.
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

  // Edits that look for a key come first and the blanks and case changes last. RandomKeyLine finds
  // keys in lower case at the start of a line, so a line already indented or recased would be
  // missed by the edits that use it.
  std::string Mutated(const std::string& base) {
    std::vector<std::string> lines;
    std::istringstream in(base);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (Chance(3)) Reorder(lines);
    // Zero to three values are changed; the same line may be picked more than once.
    for (int n = Below(4); n > 0; --n) OddValue(lines);
    if (Chance(4)) Erase(lines, RandomKeyLine(lines));
    if (Chance(4)) Duplicate(lines);
    // The place is random, so a header may land in the middle of a section and move the keys after
    // it: "[extra]" put just before "xms=true" takes that key out of its section.
    if (Chance(4)) Insert(lines, Pick({"[extra]", "[dos2]", "[ dos ]", "[dos ]", "[]", "[x"}));
    if (Chance(4)) Insert(lines, Pick({"# xms=false", "%umb=false", "", "  # [dos]"}));
    if (Chance(3)) AfterDrive(lines, Pick({"", "# start", "%x", "  ", "[foo]"}));
    for (auto& line : lines) {
      // These lines stay as they are: quoted text such as the mount path must keep its case and
      // blanks, and HeldByDosBox knows the drive switch only as exactly c: or C:.
      if (line.empty() || line == "c:" || line.find('"') != std::string::npos) continue;
      if (Chance(10)) line = Pick({" ", "\t", "\f", "\v", "  \t"}) + line;
      if (Chance(10)) line += Pick({" ", "\t", "\f", "\v", " \r"});
      if (Chance(8)) Recase(line);
      // The = is looked up again because a blank put in front has moved it.
      if (Chance(10) && line.find('=') != std::string::npos) {
        line.insert(line.find('=') + 1, Pick({" ", "\t", "\v", " \f"}));
      }
    }
    // One ending for the whole file; the plain line feed is listed three times, so it is used
    // about three times in five.
    const std::string ending = Pick({"\n", "\n", "\n", "\r\n", "\r\r\n"});
    std::string text;
    for (const auto& line : lines) text += line + ending;
    return text;
  }

 private:
  // True about once in the given number of calls: Chance(4) is true when Below(4) gives 0.
  bool Chance(int in) { return Below(in) == 0; }
  // Gives 0 to n - 1. n must be at least 1, as the distribution is undefined for an empty range.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Pick(std::initializer_list<const char*> from) {
    return *(from.begin() + Below(static_cast<int>(from.size())));
  }

  // Gives the index of a random line that sets one of the eight keys, or lines.size() if there is
  // none, which the callers have to allow for. A key present twice is twice as likely to be
  // picked.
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

  // An index equal to the size does nothing, so RandomKeyLine's answer for no key can be passed
  // straight in.
  static void Erase(std::vector<std::string>& lines, std::size_t at) {
    if (at < lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void Insert(std::vector<std::string>& lines, const std::string& line) {
    // The + 1 allows the place after the last line: ten lines give positions 0 to 10. It also
    // keeps Below's argument above zero for an empty list.
    lines.insert(lines.begin() + Below(static_cast<int>(lines.size()) + 1), line);
  }

  void AfterDrive(std::vector<std::string>& lines, const std::string& line) {
    // The line goes right after the first drive switch, ahead of the game's command; without a
    // switch nothing is inserted.
    const auto drive = std::find(lines.begin(), lines.end(), "c:");
    if (drive != lines.end()) lines.insert(drive + 1, line);
  }

  void Recase(std::string& line) {
    // Only the key is recased, never the value. In a line without = the search gives npos, min
    // turns that into the line's length, and the whole line, a header or a command, is recased.
    const std::size_t end = std::min(line.find('='), line.size());
    for (std::size_t i = 0; i < end; ++i) {
      // The cast matters because toupper is undefined for a negative char, which a byte over 127
      // can be.
      if (Chance(2)) line[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    }
  }

  void OddValue(std::vector<std::string>& lines) {
    const std::size_t at = RandomKeyLine(lines);
    if (at >= lines.size()) return;
    std::string& line = lines[at];
    // Keeps the = with the key: for "cycles=2000" the = is at 6 and the first 7 characters are
    // taken. The comparisons that follow therefore include it.
    const std::string key = line.substr(0, line.find('=') + 1);
    if (key == "memsize=") {
      // Plain numbers, odd spellings and words that are no number at all. What DOSBox makes of
      // each is read back from it, so no expected result is kept here.
      line = key + Pick({"08", "8 # ram", "abc", "16", "2", "+4", "1x", ""});
    } else if (key == "cycles=") {
      line = key + Pick({"fixed 1200", "FIXED 1200", "max", "3000", "01400", "1200x", "auto",
                         "fixed\t1600", ""});
    } else if (key == "sbtype=") {
      line = key + Pick({"sbpro", "sbpro1", "gb", "NONE", "none # c", "", "Sb16"});
    } else {
      // The remaining five keys, gus to umb, are switches and share this list.
      line = key + Pick({"yes", "0", "off x", "nope", "", "enabled", "dfoo", "FALSE", "of",
                         "true # c", "1"});
    }
  }

  void Duplicate(std::vector<std::string>& lines) {
    const std::size_t at = RandomKeyLine(lines);
    if (at >= lines.size()) return;
    const std::string line = lines[at];
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, line);
    // The copy stands directly under the first, and this changes some key line at random, perhaps
    // one of the two. The pair may thus agree or disagree, which shows which of them counts.
    OddValue(lines);
  }

  // The sections before [autoexec] shuffled; [autoexec] now and then first.
  void Reorder(std::vector<std::string>& lines) {
    // Each block is one header with its lines. Text before the first header forms a block too and
    // is shuffled with the rest.
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> autoexec;
    for (const auto& line : lines) {
      // Once [autoexec] has begun, its lines belong to it until another line opens with a bracket.
      if (line == "[autoexec]" || (!autoexec.empty() && !line.starts_with('['))) {
        autoexec.push_back(line);
      } else if (line.starts_with('[') || blocks.empty()) {
        blocks.push_back({line});
      } else {
        blocks.back().push_back(line);
      }
    }
    std::shuffle(blocks.begin(), blocks.end(), random_);
    // About one time in three [autoexec] comes before the other sections. If the text has none,
    // the empty block adds no lines.
    if (Chance(3))
      blocks.insert(blocks.begin(), autoexec);
    else
      blocks.push_back(autoexec);
    lines.clear();
    for (const auto& block : blocks) lines.insert(lines.end(), block.begin(), block.end());
  }

  // All choices draw from this one generator in turn, so an added or removed draw changes every
  // text made after it.
  std::mt19937 random_;
};

// DOSBox trims these from a line that holds more; DOS runs a line of nothing else as nothing.
constexpr const char* kDosBoxBlanks = " \t\r\n\f";

// For "  GAME.COM " the first kept character is at 2 and the last at 9, so 9 + 1 - 2 = 8
// characters are returned. A text of blanks alone gives an empty string. The vertical tab is not
// in the set and stays.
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
      // Blank lines and # lines run nothing, so they neither count as the command nor end the
      // search for it.
      if (TrimmedOfBlanks(line).empty() || line.starts_with('#')) continue;
      // The command is taken before afterDrive is updated, so the drive switch itself is not
      // mistaken for it. The contains check keeps the first command when more follow.
      if (afterDrive && !held.contains("exe")) held["exe"] = line;
      afterDrive = afterDrive || line == "c:" || line == "C:";
    } else if (const auto eq = line.find('='); eq != std::string::npos && !line.starts_with('#')) {
      // Sections are not told apart and a repeated key keeps its last value. Key and value are
      // taken as they stand, which relies on DOSBox writing key=value without blanks.
      held[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return held;
}

// Writes 160 edited configurations, lets DOSBox load each and write back what it holds, then opens
// the same files with LoadGameConfig. The two must agree field by field, or a note must name the
// field; for a switch no note is enough.
TEST(EditedByHand, EveryValueIsDosBoxsOrHasANote) {
  test::NeedPrograms({"dosbox", "timeout", "xargs"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  fs::create_directories(root / "home");
  const std::string base = test::Fixture("output/golden/full/dosbox.conf");
  constexpr int kConfs = 160;
  // The fixed seed repeats the same edits on each run, so a failure can be looked at again.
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
  // One folder number to a line; xargs hands each to each.sh as its $1.
  std::string numbers;
  for (int i = 0; i < kConfs; ++i) numbers += std::to_string(i) + "\n";
  WriteFile(root / "numbers", numbers);
  // xargs ends with a non-zero status if one of its commands does. As each.sh ends with DOSBox's
  // own status, a single crash or timeout stops the test here.
  ASSERT_EQ(test::RunProgram({"sh", "-c", "xargs -P 8 -n 1 sh each.sh < numbers"}, root,
                             {{"HOME", (root / "home").string()},
                              {"SDL_VIDEODRIVER", "dummy"},
                              {"SDL_AUDIODRIVER", "dummy"}},
                             root / "xargs.log"),
            0)
      << ReadFile(root / "xargs.log");

  // Each field with the text a note must contain to count as being about it.
  const std::pair<const char*, const char*> kFields[] = {
      {"memsize", "memsize="},     {"cycles", "cycles="}, {"sbtype", "sbtype="}, {"gus", "gus="},
      {"pcspeaker", "pcspeaker="}, {"xms", "xms="},       {"ems", "ems="},       {"umb", "umb="},
      {"exe", "Game Executable"}};
  int changed = 0;  // fields DOSBox runs otherwise than the save wrote them
  for (int i = 0; i < kConfs; ++i) {
    const fs::path dir = root / std::to_string(i);
    SCOPED_TRACE("dosbox.conf " + std::to_string(i) + ":\n" + confs[static_cast<std::size_t>(i)]);
    // Not const, because held[...] further on adds an empty value for a key DOSBox did not write.
    auto held = HeldByDosBox(ReadFile(dir / "held.conf"));
    // umb stands for the whole file: if held.conf were empty or cut short before it, the
    // comparisons would be against nothing.
    ASSERT_EQ(held.count("umb"), 1u) << ReadFile(dir / "dosbox.log");
    const LoadedGameConfig loaded = LoadGameConfig(dir.string());
    const GameSettings& s = loaded.settings;
    const std::string notes = NotesText(loaded.notes);
    // Turns a choice into its list text, and an unset one into "none".
    const auto item = [](const auto& items, std::optional<int> choice) {
      return choice ? std::string(items[static_cast<std::size_t>(*choice)]) : "none";
    };
    // A value that is not on the window's list becomes "none" too. The reader then agrees with
    // DOSBox by leaving the choice unset, since the window has no way to show such a value.
    const auto listed = [](const auto& items, const std::string& value) {
      return std::find(items.begin(), items.end(), value) != items.end() ? value : "none";
    };
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    // The reader may keep blanks around the command that DOSBox trims, so they are taken off
    // before the comparison.
    const std::string exe = TrimmedOfBlanks(s.GameExe);
    // For each field, first what the window would show, then what DOSBox holds, both as the same
    // kind of text. sbtype is reduced to a switch: "sbpro1" counts as true and only "none" as
    // false.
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
    // The unedited values in the compared form, so sbtype is "true" here and not a card name.
    const std::map<std::string, std::string> saved = {
        {"memsize", "4"}, {"cycles", "2000"},    {"sbtype", "true"},
        {"gus", "true"},  {"pcspeaker", "true"}, {"xms", "true"},
        {"ems", "true"},  {"umb", "true"},       {"exe", "KEEN4E.EXE"}};
    for (const auto& [field, named] : kFields) {
      const auto& [read, dosBox] = compared.at(field);
      // Counted before the two sides are compared, so edits that were read correctly count as
      // well.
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

// A DOS program that makes an empty file of the given name in its current folder and ends:
// mov ah,3Ch; xor cx,cx; mov dx,010Eh; int 21h; mov ax,4C00h; int 21h; then the name.
std::string MarkerProgram(const std::string& marker) {
  // A .COM program is loaded at 100h and this code is 14 bytes long, so the name after it starts
  // at 10Eh, the address put in dx. A change in the code's length has to change that address too.
  constexpr char kCode[] = "\xb4\x3c\x31\xc9\xba\x0e\x01\xcd\x21\xb8\x00\x4c\xcd\x21";
  // The length is given because the code holds a zero byte, at which a plain C string would end.
  // sizeof is 15 with the closing zero, hence the - 1. The last zero ends the file name for DOS.
  return std::string(kCode, sizeof kCode - 1) + marker + std::string(1, '\0');
}

// Runs DOSBox on each [autoexec] below the full save's settings, eight at a time, each on a card
// of its own whose folders dosbox/games, dosbox/games/keen, its sub and other hold GAME.COM and
// TWO.COM; gives each run's markers below the card, GAME.TXT before TWO.TXT.
std::vector<std::vector<std::string>> RunAutoexecs(const fs::path& root,
                                                   const std::vector<std::string>& autoexecs) {
  const std::string full = test::Fixture("output/golden/full/dosbox.conf");
  // "[autoexec]" and its line feed are 11 characters, so the header is kept and the saved commands
  // after it are dropped.
  const std::string settings = full.substr(0, full.find("[autoexec]\n") + 11);
  std::string numbers;
  for (std::size_t i = 0; i < autoexecs.size(); ++i) {
    const fs::path card = root / std::to_string(i);
    const fs::path keen = card / "sd" / "dosbox" / "games" / "keen";
    fs::create_directories(keen / "sub");
    fs::create_directories(card / "sd" / "other");
    fs::create_directories(card / "home");
    // Both programs lie in each of the four folders, so a run succeeds from any of them and the
    // marker's place tells which folder was current.
    for (const fs::path& folder : {keen.parent_path(), keen, keen / "sub", card / "sd" / "other"}) {
      WriteFile(folder / "GAME.COM", MarkerProgram("GAME.TXT"));
      WriteFile(folder / "TWO.COM", MarkerProgram("TWO.TXT"));
    }
    // Each card is its own root for the moved paths, so parallel runs cannot leave markers on one
    // another's card.
    WriteFile(keen / "dosbox.conf", test::OnScratchCard(settings + autoexecs[i], card));
    numbers += std::to_string(i) + "\n";
  }
  // xargs starts this in root, so pwd and the number give an absolute card path that still holds
  // after the cd. It exits with 0 whatever DOSBox did: a run that stops or times out is a result
  // here, seen from the markers it lacks.
  WriteFile(root / "each.sh",
            "card=\"$(pwd)/$1\"; cd \"$card/sd/dosbox/games/keen\" && HOME=\"$card/home\" "
            "timeout 10 dosbox -conf dosbox.conf > \"$card/dosbox.log\" 2>&1; exit 0\n");
  WriteFile(root / "numbers", numbers);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns nothing.
  EXPECT_EQ(test::RunProgram({"sh", "-c", "xargs -P 8 -n 1 sh each.sh < numbers"}, root,
                             {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
                             root / "xargs.log"),
            0)
      << ReadFile(root / "xargs.log");
  // Filled by index, so results match their autoexecs whichever run ended first.
  std::vector<std::vector<std::string>> ran(autoexecs.size());
  for (std::size_t i = 0; i < autoexecs.size(); ++i) {
    const fs::path sd = root / std::to_string(i) / "sd";
    for (const auto& entry : fs::recursive_directory_iterator(sd)) {
      // The match is on upper case, as DOS creates the names. A marker is kept relative to the
      // card, for instance dosbox/games/keen/GAME.TXT.
      if (entry.path().extension() == ".TXT") {
        ran[i].push_back(fs::relative(entry.path(), sd).string());
      }
    }
    // True sorts before false here, so paths with GAME come first. The search is case-sensitive
    // and the folder name games does not match it.
    std::sort(ran[i].begin(), ran[i].end(), [](const std::string& a, const std::string& b) {
      return (a.find("GAME") != std::string::npos) > (b.find("GAME") != std::string::npos);
    });
  }
  return ran;
}

// The checked-in probes still say what DOSBox runs.
TEST(AutoexecProbes, SayWhatDosBoxRuns) {
  test::NeedPrograms({"dosbox", "timeout", "xargs"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const auto probes = test::AutoexecProbes("reading/autoexec-probes.txt");
  std::vector<std::string> autoexecs;
  for (const auto& probe : probes) autoexecs.push_back(probe.autoexec);
  const auto ran = RunAutoexecs(fs::canonical(scratch.path()), autoexecs);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    // Compares the order too, so a probe must list GAME.TXT before TWO.TXT.
    EXPECT_EQ(ran[i], probes[i].ran) << probes[i].name << ":\n" << probes[i].autoexec;
  }
}

// An [autoexec] edited by hand: lines that run nothing, the drive switch spelled otherwise, cd,
// mounts undone and done again, mount options, a lone CR, a second program.
class AutoexecMutator {
 public:
  explicit AutoexecMutator(unsigned seed) : random_(seed) {}

  // Builds the text in the order mounts, drive switch, folder changes, game, perhaps a second
  // program, exit. Harmless lines are strewn between, but the drive switch always follows the
  // mounts and exit always comes last.
  std::string Mutated() {
    std::vector<std::string> before;  // before the drive switch
    std::vector<std::string> after;   // between it and the game
    std::string mount = "mount C \"/mnt/sd/dosbox/games/keen\"";
    // 0 mounts the game's folder and stays there, 1 mounts its parent so that a cd is needed to
    // reach it, and 2 mounts the game's folder and then moves about in it or tries to.
    const int folder = Below(3);
    if (folder == 1) {
      mount = "mount C \"/mnt/sd/dosbox/games\"";
      after.push_back(Pick({"cd keen", "chdir keen", "cd \\keen", "CD KEEN", "@cd keen",
                            "cd keen\\sub", "cd keen/sub"}));
    } else if (folder == 2) {
      after.push_back(Pick({"cd sub", "cd sub\\..", "cd ..", "cd \\", "cd."}));
    }
    if (Chance(4))
      mount += Pick(
          {" -t floppy", " -label X", " -freesize 5", " -t dir", " -T dir", " -t DIR", " -t iso"});
    // Another folder is mounted on C first and, in three of the four picks, unmounted again. With
    // the rem line it stays, so the game's mount meets a drive already in use.
    if (Chance(4)) {
      before.push_back("mount C \"/mnt/sd/other\"");
      before.push_back(Pick({"mount -u C", "mount -U c", "@mount -u c:", "rem no unmount"}));
    }
    // Added after the other mount and its undoing, so that an unmount cannot remove this one.
    before.push_back(mount);
    for (int n = Below(3); n > 0; --n) Insert(before, Nothing());
    for (int n = Below(3); n > 0; --n) Insert(after, Nothing());
    std::string game = Pick({"GAME.COM", "game.com", "@GAME.COM", "GAME", "  GAME.COM /x "});
    // Puts a lone CR inside the line: "GAME.COM" becomes GA, CR, ME.COM. Each pick is longer than
    // two characters, so the position exists.
    if (Chance(8)) game.insert(2, "\r");
    std::string text;
    for (const auto& line : before) text += line + "\n";
    // One of the picks holds a line feed and so switches the drive twice.
    text += Pick({"c:", "C:", "c:\\", "C:\\", "@c:", "c: rem x", "@ C:/", "c:\nc:", "c:."}) + "\n";
    for (const auto& line : after) text += line + "\n";
    text += game + "\n";
    if (Chance(4)) text += Pick({"TWO.COM", "rem end", "echo done", "two"}) + std::string("\n");
    return text + "exit\n";
  }

 private:
  bool Chance(int in) { return Below(in) == 0; }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Pick(std::initializer_list<const char*> from) {
    return *(from.begin() + Below(static_cast<int>(from.size())));
  }
  // Lines that start no program: remarks, labels, echo, cls, a variable, a # line and an empty
  // one. The game and its folder should be the same with or without them.
  std::string Nothing() {
    return Pick({"rem x", ":: y", ":label", "echo hi", "@echo off", "cls", "set X=1", "echo.",
                 "# c", "", "REM"});
  }
  void Insert(std::vector<std::string>& lines, const std::string& line) {
    lines.insert(lines.begin() + Below(static_cast<int>(lines.size()) + 1), line);
  }

  std::mt19937 random_;
};

// Runs each edited [autoexec] in DOSBox, then opens the same text with LoadGameConfig and checks
// the game and folder it gives, with its notes, against the markers DOSBox left.
TEST(AutoexecEditedByHand, TheGameAndItsFolderAreWhatDosBoxRunsOrHaveANote) {
  test::NeedPrograms({"dosbox", "timeout", "xargs"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  AutoexecMutator mutator(20270104);
  std::vector<std::string> autoexecs;
  for (int i = 0; i < 120; ++i) autoexecs.push_back(mutator.Mutated());
  const auto ran = RunAutoexecs(root, autoexecs);
  const std::string full = test::Fixture("output/golden/full/dosbox.conf");
  // The same cut as in RunAutoexecs, so the reader and DOSBox get the same settings ahead of the
  // edited lines.
  const std::string settings = full.substr(0, full.find("[autoexec]\n") + 11);
  int ranGame = 0;
  for (std::size_t i = 0; i < autoexecs.size(); ++i) {
    SCOPED_TRACE("[autoexec] " + std::to_string(i) + ":\n" + autoexecs[i]);
    const fs::path opened = root / ("opened" + std::to_string(i));
    fs::create_directory(opened);
    // The paths stay as on the handheld here, since the reader is to see the card's real place;
    // RunAutoexecs moved them for DOSBox alone.
    WriteFile(opened / "dosbox.conf", settings + autoexecs[i]);
    for (const char* name : {"keen.gpe", "mapper.txt"}) {
      // With the saved script and mapper.txt present, the notes hold no remarks about missing
      // files that could be taken for notes on the edit.
      WriteFile(opened / name, test::Fixture(std::string("output/golden/full/") + name));
    }
    const LoadedGameConfig loaded = LoadGameConfig(opened.string());
    test::ExpectOpensAsRan(ran[i], loaded.settings, NotesText(loaded.notes));
    // A run counts if it left either marker.
    if (!ran[i].empty()) ++ranGame;
  }
  // Most edits still start the game, in one folder or another.
  EXPECT_GT(ranGame, 60);
}

// The checked-in mapperfile= probes still name the file DOSBox's mapper opens.
TEST(MapperFileProbes, NameTheFileDosBoxOpens) {
  test::NeedPrograms({"dosbox", "timeout", "strace"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  fs::create_directories(root / "home");
  const std::string full = test::Fixture("output/golden/full/dosbox.conf");
  int n = 0;
  for (const auto& probe : test::MapperFileProbes()) {
    SCOPED_TRACE(probe.line + " opened " + probe.opened);
    const fs::path dir = root / std::to_string(n++);
    fs::create_directory(dir);
    std::string conf = full;
    // "mapperfile=mapper.txt" is 21 characters: 10, the = and 10 more. The fixture has to hold
    // this text, or replace throws.
    conf.replace(conf.find("mapperfile=mapper.txt"), 21, probe.line);
    WriteFile(dir / "dosbox.conf", conf);
    // Lies in each probe's folder, so DOSBox would find it if it fell back to the usual name.
    WriteFile(dir / "mapper.txt", test::Fixture("output/golden/full/mapper.txt"));
    // strace follows child processes too and writes each openat call to opened.txt, which shows
    // the very name DOSBox asked for, whether or not such a file exists.
    ASSERT_EQ(
        test::RunProgram({"timeout", "30", "strace", "-f", "-e", "trace=openat", "-o", "opened.txt",
                          "dosbox", "-noautoexec", "-conf", "dosbox.conf", "-c", "exit"},
                         dir,
                         {{"HOME", (root / "home").string()},
                          {"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"}},
                         dir / "dosbox.log"),
        0)
        << ReadFile(dir / "dosbox.log");
    const std::string opened = ReadFile(dir / "opened.txt");
    std::string name;  // as strace writes it
    // strace puts a backslash before a quote and writes a tab as \t, so the expected name gets the
    // same form before the search.
    for (char c : probe.opened) name += c == '"' ? "\\\"" : c == '\t' ? "\\t" : std::string(1, c);
    // "-" marks a probe without a name to look for. It still goes through the next check, that
    // mapper.txt was not opened.
    if (probe.opened != "-") {
      // The closing quote is part of the search, so a longer name with the same start does not
      // match.
      EXPECT_NE(opened.find("openat(AT_FDCWD, \"" + name + "\""), std::string::npos);
    }
    if (probe.opened != "mapper.txt") {
      EXPECT_EQ(opened.find("openat(AT_FDCWD, \"mapper.txt\""), std::string::npos);
    }
  }
}

// The checked-in NUL probes still say what DOSBox holds.
TEST(NulProbes, SayWhatDosBoxHolds) {
  test::NeedPrograms({"dosbox", "timeout"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  fs::create_directories(root / "home");
  const std::string full = test::Fixture("output/golden/full/dosbox.conf");
  int n = 0;
  for (const auto& probe : test::NulProbes()) {
    const fs::path dir = root / std::to_string(n++);
    fs::create_directory(dir);
    WriteFile(dir / "dosbox.conf", test::Edited(full, probe));
    // PrintToString makes the NUL bytes visible, and the first 400 characters keep the trace
    // short.
    SCOPED_TRACE(testing::PrintToString(ReadFile(dir / "dosbox.conf").substr(0, 400)));
    ASSERT_EQ(test::RunProgram({"timeout", "30", "dosbox", "-noautoexec", "-conf", "dosbox.conf",
                                "-c", "config -writeconf held.conf", "-c", "exit"},
                               dir,
                               {{"HOME", (root / "home").string()},
                                {"SDL_VIDEODRIVER", "dummy"},
                                {"SDL_AUDIODRIVER", "dummy"}},
                               dir / "dosbox.log"),
              0)
        << ReadFile(dir / "dosbox.log");
    // The line feeds on both sides demand the whole line, so neither a longer key nor a longer
    // value can match.
    EXPECT_NE(ReadFile(dir / "held.conf").find("\n" + probe.key + "=" + probe.held + "\n"),
              std::string::npos);
  }
}

// Presses keys in DOSBox's window for each mapper.txt, six DOSBoxes at a time, each on a virtual
// X server of its own (mapper-keys.sh); gives whether each DOSBox ended.
std::vector<bool> EndedByKeys(const fs::path& root,
                              const std::vector<std::pair<std::string, std::string>>& runs) {
  std::string lines;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const fs::path dir = root / std::to_string(i);
    fs::create_directories(dir / "home");
    // The name is relative, so each DOSBox is pointed at the mapper.txt in its own folder.
    WriteFile(dir / "dosbox.conf", "[sdl]\nmapperfile=mapper.txt\n");
    WriteFile(dir / "mapper.txt", runs[i].first);
    // One line per run, folder first and then the keys. xargs splits it at blanks, so the folder's
    // path must not contain one.
    lines += dir.string() + " " + runs[i].second + "\n";
  }
  WriteFile(root / "runs", lines);
  // The script's path follows the command string and so becomes $0 in it. No dummy video driver is
  // set, since the keys have to reach a real window.
  EXPECT_EQ(test::RunProgram({"sh", "-c", "xargs -P 6 -L 1 bash \"$0\" < runs",
                              std::string(ORVANDEL_TEST_SOURCE_DIR) + "/e2e/mapper-keys.sh"},
                             root, {}, root / "xargs.log"),
            0)
      << ReadFile(root / "xargs.log");
  std::vector<bool> ended;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Anything but a yes counts as not ended.
    ended.push_back(ReadFile(root / std::to_string(i) / "ended") == "yes\n");
  }
  return ended;
}

// The checked-in mapper probes still say what DOSBox binds.
TEST(MapperProbes, SayWhatDosBoxBinds) {
  test::NeedPrograms({"dosbox", "timeout", "Xvfb", "xdotool", "bash"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const auto probes = test::MapperProbes();
  std::vector<std::pair<std::string, std::string>> runs;
  for (const auto& probe : probes) runs.push_back({probe.mapper, probe.pressed});
  const auto ended = EndedByKeys(fs::canonical(scratch.path()), runs);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    // hand_shutdown closes DOSBox, which is how a key press can be seen from outside: a run that
    // ended had its key bound.
    EXPECT_EQ(ended[i], probes[i].ended) << probes[i].name << ":\n" << probes[i].mapper;
  }
}

// A bind edited by hand, a line before it that binds nothing or the same key, and what follows
// it: each key as DOSBox binds it, or a note.
TEST(MapperEditedByHand, EachPadKeyIsAsDosBoxBindsIt) {
  test::NeedPrograms({"dosbox", "timeout", "Xvfb", "xdotool", "bash"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  std::mt19937 random(20270104);
  // A text listed twice is picked twice as often, which keeps a good share of the lines close to a
  // normal bind.
  const auto pick = [&](std::initializer_list<const char*> from) {
    return std::string(
        *(from.begin() + std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)));
  };
  std::vector<std::pair<std::string, std::string>> runs;
  for (int i = 0; i < 36; ++i) {
    std::string mapper =
        pick({"", "", "\"key 97\"\n", "#hand_shutdown \"key 98\"\n", "key_zz \"key 97\"\n", "\n"});
    mapper += pick({"hand_shutdown", "hand_shutdown", "HAND_SHUTDOWN", "hand_shutdown\"key"}) +
              pick({" ", " ", "  ", "\t", ""}) +
              pick({"\"key 97\"", "\"key 97\"", "\"key 97", "key 97", "\"key 97 hold\"",
                    "\"key 97 mod1\"", "\"KEY 097\"", "x\"key 97\"", "\"key 97\"x",
                    "\"key 98\" \"key 97\"", "\"key 97\" \"key 98"}) +
              pick({"", "", "\r", " \"key 98\"", std::string(1, '\0').c_str()}) + "\n";
    // Each run presses a, the key these lines try to bind to hand_shutdown as key 97, so DOSBox
    // ends if the edited line still binds it.
    runs.push_back({mapper, "a"});
  }
  const auto ended = EndedByKeys(fs::canonical(scratch.path()), runs);
  int bound = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("mapper.txt " + std::to_string(i));
    test::ExpectPadAAsDosBoxBinds(runs[i].first, ended[i]);
    bound += ended[i];
  }
  // Both ways are seen.
  EXPECT_GT(bound, 5);
  EXPECT_LT(bound, 31);
}

// The checked-in stop probes still say where DOSBox stops at start.
TEST(StopProbes, SayWhereDosBoxStops) {
  test::NeedPrograms({"dosbox", "timeout", "xargs"});
  if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
  test::ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  const std::string full = test::Fixture("output/golden/full/dosbox.conf");
  // batches and autoexecs grow together, so one index gives a probe and its run. They are set
  // aside because RunAutoexecs takes the whole list at once.
  std::vector<test::StopProbe> batches;
  std::vector<std::string> autoexecs;
  int n = 0;
  for (const auto& probe : test::StopProbes()) {
    SCOPED_TRACE(probe.kind + " " + std::to_string(probe.bytes));
    if (probe.kind == "autoexec") {
      // RunAutoexecs puts card i at root/i/sd.
      const std::string card = (root / "batch" / std::to_string(autoexecs.size()) / "sd").string();
      autoexecs.push_back(test::AutoexecOfBytes(probe.bytes, card + "/"));
      batches.push_back(probe);
      continue;
    }
    const fs::path dir = root / std::to_string(n++);
    fs::create_directories(dir / "home");
    WriteFile(dir / "dosbox.conf", test::WithLongValue(full, probe.kind, probe.bytes));
    const int status =
        test::RunProgram({"timeout", "30", "dosbox", "-noautoexec", "-conf", "dosbox.conf", "-c",
                          "config -writeconf held.conf", "-c", "exit"},
                         dir,
                         {{"HOME", (dir / "home").string()},
                          {"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"}},
                         dir / "dosbox.log");
    // Any non-zero status counts as a stop, the timeout's 124 among them.
    EXPECT_EQ(status != 0, probe.stops) << status << "\n" << ReadFile(dir / "dosbox.log");
    // held.conf is written by a command DOSBox runs after starting, so the file exists exactly
    // when the start got that far.
    EXPECT_EQ(fs::exists(dir / "held.conf"), !probe.stops);
  }
  fs::create_directory(root / "batch");
  ASSERT_LT(autoexecs.size(), 10u);  // one digit each, as the byte counts assume
  const auto ran = RunAutoexecs(root / "batch", autoexecs);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    // A batch that stops DOSBox leaves no marker, since its game is not reached.
    EXPECT_EQ(ran[i].empty(), batches[i].stops) << batches[i].bytes;
  }
}

}  // namespace
}  // namespace orvandel
