// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary settings through the whole save, over the files of an earlier save or none. Every
// input ends in a clean refusal before any file is opened, a reported failure of the script
// stage, or three well-formed files whose directories read back from the script exactly as
// typed. Whatever the outcome, each file holds exactly its old bytes or exactly its new ones,
// and no other file appears.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "output/OutputError.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"

namespace fs = std::filesystem;
using namespace orvandel;

namespace {

using test::Check;

std::vector<std::string> Lines(const std::string& bytes, std::size_t count, const char* file) {
  Check(!bytes.empty() && bytes.back() == '\n', std::string(file) + " ends without LF");
  Check(bytes.find('\r') == std::string::npos, std::string(file) + " holds a CR");
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Check(lines.size() == count, std::string(file) + " has " + std::to_string(lines.size()) +
                                   " lines, not " + std::to_string(count));
  return lines;
}

// Written out here rather than taken from the writer, so the check cannot share its mistakes.
bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./,+@%:=-").find(c) != std::string_view::npos;
}

// Reads a line of the launch script into words as a POSIX shell would, for the forms a script
// may use: plain unquoted characters, '...', a backslash-escaped character, "..." holding
// ${NAME}, and ${NAME} unquoted.
// Anything else, or an unquoted expansion whose value would be split or globbed, is a failure.
std::vector<std::string> ShellWords(std::string_view line,
                                    const std::map<std::string, std::string>& vars) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  std::size_t i = 0;
  auto expand = [&](bool quoted) {
    Check(line.substr(i, 2) == "${", "a $ not starting ${NAME}");
    const auto close = line.find('}', i);
    Check(close != std::string_view::npos, "unclosed ${");
    const std::string name(line.substr(i + 2, close - i - 2));
    const auto found = vars.find(name);
    Check(found != vars.end(), "unknown variable " + name);
    if (!quoted) {
      for (char c : found->second) Check(Plain(c), "unquoted ${" + name + "} would be split");
    }
    word += found->second;
    i = close + 1;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const auto close = line.find('\'', i + 1);
      Check(close != std::string_view::npos, "unclosed '");
      word += line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        Check(line[i] != '\\' && line[i] != '`', "a special character inside \"...\"");
        if (line[i] == '$') {
          expand(true);
        } else {
          word += line[i++];
        }
      }
      Check(i < line.size(), "unclosed \"");
      ++i;
    } else if (c == '\\') {
      Check(i + 1 < line.size(), "a line ending in \\");
      word += line[i + 1];
      i += 2;
    } else if (c == '$') {
      expand(false);
    } else {
      Check(Plain(c), std::string("an unquoted special character ") + c);
      word += c;
      ++i;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The configuration's fixed lines, as in the fresh golden file.
const std::vector<std::string>& FreshConfig() {
  static const std::vector<std::string> lines =
      Lines(test::Fixture("output/golden/fresh/dosbox.conf"), 50, "golden dosbox.conf");
  return lines;
}

void CheckConfig(const GameSettings& s) {
  const auto lines = Lines(test::ReadFile(kEmulatorConfigName), 50, "dosbox.conf");
  for (std::size_t n = 1; n <= 50; ++n) {
    static constexpr std::size_t kVarying[] = {8, 11, 18, 27, 36, 44, 45, 46, 48, 50};
    if (std::find(std::begin(kVarying), std::end(kVarying), n) != std::end(kVarying)) continue;
    Check(lines[n - 1] == FreshConfig()[n - 1], "dosbox.conf line " + std::to_string(n));
  }
  // [autoexec] is a batch file, where DOS reads "%%" as one %.
  const auto batch = [](const std::string& text) {
    std::string doubled;
    for (char c : text) doubled += c == '%' ? std::string("%%") : std::string(1, c);
    return doubled;
  };
  Check(lines[47] ==
            "mount C \"" + std::string(kCardRoot) + batch(s.DosBoxDir + "/" + s.GameDir) + "\"",
        "mount line");
  Check(lines[49] == batch(s.GameExe), "start-up line");
}

void CheckScript(const GameSettings& s) {
  const auto lines = Lines(test::ReadFile(s.GameName), 7, "launch script");
  Check(lines[0] == "#! /bin/sh", "script line 1");
  Check(lines[5] == "cd /usr/gp2x", "script line 6");
  Check(lines[6] == "exec /usr/gp2x/gp2xmenu", "script line 7");
  std::map<std::string, std::string> vars;
  const std::string root = kCardRoot + s.DosBoxDir;
  const std::string game = root + "/" + s.GameDir;
  Check(ShellWords(lines[1], vars) == std::vector<std::string>{"DIRROOT=" + root}, "line 2");
  vars["DIRROOT"] = root;
  Check(ShellWords(lines[2], vars) == std::vector<std::string>{"DIRGAME=" + game}, "line 3");
  vars["DIRGAME"] = game;
  Check(ShellWords(lines[3], vars) == std::vector<std::string>{"cd", game}, "line 4");
  Check(ShellWords(lines[4], vars) ==
            std::vector<std::string>{root + "/dosbox", "-conf", game + "/dosbox.conf"},
        "line 5");
}

// The mapper's pad order and input codes, written out here from the file's description.
struct MapperRow {
  PadButton button;
  int code;
};
constexpr MapperRow kMapperRows[] = {
    {PadButton::Up, 97},      {PadButton::Left, 99},  {PadButton::Down, 101},
    {PadButton::Right, 103},  {PadButton::B, 110},    {PadButton::X, 112},
    {PadButton::A, 109},      {PadButton::Y, 111},    {PadButton::Start, 105},
    {PadButton::Select, 106}, {PadButton::L1, 107},   {PadButton::R1, 108},
    {PadButton::Minus, 114},  {PadButton::Plus, 113},
};

void CheckMapper(const GameSettings& s) {
  std::string expected;
  for (const auto& row : kMapperRows) {
    expected += s.Binding(row.button) + " \"key " + std::to_string(row.code) + "\"\n";
  }
  Check(test::ReadFile(kMapperFileName) == expected, "mapper.txt differs from its expectation");
}

std::uint8_t FlagsOf(const std::uint8_t* data, std::size_t size) { return size > 3 ? data[3] : 0; }
constexpr std::uint8_t kNoEarlierSave = 64;

// Input layout: three choice bytes (255: nothing picked; else the position less 8, so
// negative and out-of-range positions occur), a flag byte (bit 6: no earlier save), then the four
// texts and the fourteen bindings, each ended by a 0xFF byte.
GameSettings Decode(const std::uint8_t* data, std::size_t size) {
  GameSettings s;
  auto choice = [&](std::size_t at) -> std::optional<int> {
    if (at >= size || data[at] == 255) return std::nullopt;
    return int(data[at]) - 8;
  };
  s.OverclockChoice = choice(0);
  s.CyclesChoice = choice(1);
  s.RamChoice = choice(2);
  const std::uint8_t flags = FlagsOf(data, size);
  s.SoundBlaster = flags & 1;
  s.Gus = flags & 2;
  s.PcSpeaker = flags & 4;
  s.Xms = flags & 8;
  s.Ems = flags & 16;
  s.Umb = flags & 32;
  std::vector<std::string> fields(4 + kPadButtonCount);
  std::size_t field = 0;
  for (std::size_t i = 4; i < size && field < fields.size(); ++i) {
    if (data[i] == 0xFF) {
      ++field;
    } else {
      fields[field] += static_cast<char>(data[i]);
    }
  }
  s.GameName = fields[0];
  // The name stays a name: the fuzzer must not write outside its own directory.
  for (char& c : s.GameName) {
    if (c == '/') c = '_';
  }
  if (s.GameName.empty() && field == 0) s.GameName = "game.gpe";
  s.DosBoxDir = fields[1];
  s.GameDir = fields[2];
  s.GameExe = fields[3];
  for (std::size_t i = 0; i < kPadButtonCount; ++i) {
    if (field > 4 + i) s.Bindings[i] = fields[4 + i];
  }
  return s;
}

// An earlier save's files, each with bytes no save writes.
void WriteEarlierSave(const GameSettings& s) {
  test::WriteFile(kEmulatorConfigName, "earlier configuration\n");
  test::WriteFile(kMapperFileName, "earlier mapper\n");
  const std::string& name = s.GameName;
  if (!name.empty() && name.size() <= 255 && name.find('/') == std::string::npos &&
      name.find('\0') == std::string::npos && name != "." && name != ".." && !fs::exists(name)) {
    test::WriteFile(name, "earlier script\n");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::EmptyFuzzDirectory();
  const GameSettings s = Decode(data, size);
  if (!(FlagsOf(data, size) & kNoEarlierSave)) WriteEarlierSave(s);
  const auto before = test::Snapshot();
  // Each file afterwards: what it held before (or absent), or its new bytes.
  auto unchanged = [&](const std::string& name) {
    const auto now = test::Snapshot();
    const auto was = before.find(name);
    const auto is = now.find(name);
    return was == before.end() ? is == now.end() : is != now.end() && is->second == was->second;
  };
  auto onlyTheseFiles = [&](std::vector<std::string> names) {
    for (const auto& [name, _] : before) names.push_back(name);
    for (const auto& [name, _] : test::Snapshot()) {
      Check(std::find(names.begin(), names.end(), name) != names.end(), "a stray file " + name);
    }
  };
  GameConfigSave save;
  try {
    save.Save(s);
  } catch (const InvalidSettings&) {
    Check(test::Snapshot() == before, "a refusal changed a file");
    return 0;
  } catch (const OutputError&) {
    // Only the script's name can fail; the configuration before it is whole and new.
    CheckConfig(s);
    Check(unchanged(s.GameName), "a failed script is not as it was");
    Check(unchanged(kMapperFileName), "mapper.txt changed after a failed script");
    onlyTheseFiles({kEmulatorConfigName});
    return 0;
  }
  CheckConfig(s);
  CheckScript(s);
  CheckMapper(s);
  onlyTheseFiles({kEmulatorConfigName, s.GameName, kMapperFileName});
  return 0;
}
