// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/Proposals.h"

#include <algorithm>
#include <array>

#include "platform/AsciiCase.h"
#include "platform/FatNames.h"

namespace orvandel {

namespace {

// Set-up programs, by the start of their name: a game's folder often holds one beside the game.
constexpr std::array<std::string_view, 4> kInstallerStarts{"INSTALL", "SETUP", "UNINST", "CONFIG"};
constexpr std::array<std::string_view, 3> kProgramSuffixes{".BAT", ".EXE", ".COM"};
// Keeps the script's name well under FAT's 255 units.
constexpr std::size_t kLongestStem = 200;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsProgram(std::string_view name) {
  if (name.size() < 5) return false;
  const std::string_view suffix = name.substr(name.size() - 4);
  return std::any_of(kProgramSuffixes.begin(), kProgramSuffixes.end(),
                     [&](std::string_view s) { return SameIgnoringAsciiCase(suffix, s); });
}

std::string_view Stem(std::string_view name) { return name.substr(0, name.rfind('.')); }

// A name DOS itself starts as typed: at most eight characters, a dot and three; no blank.
bool IsShortName(std::string_view name) {
  const std::string_view stem = Stem(name);
  return stem.size() <= 8 && name.find(' ') == std::string_view::npos &&
         stem.find('.') == std::string_view::npos;
}

bool IsInstaller(std::string_view name) {
  const std::string stem = Upper(Stem(name));
  return std::any_of(kInstallerStarts.begin(), kInstallerStarts.end(),
                     [&](std::string_view start) { return stem.starts_with(start); });
}

// How well a program's name matches a game's: 2 the same, 1 one begins the other ("KEEN4E"
// and "keen4"), 0 neither.
int Match(std::string_view program, std::string_view game) {
  if (game.empty()) return 0;
  const std::string a = Upper(Stem(program)), b = Upper(game);
  if (a == b) return 2;
  return a.starts_with(b) || b.starts_with(a) ? 1 : 0;
}

// The one program that matches name best, where one alone does.
std::string Matching(const std::vector<std::string>& programs, std::string_view name) {
  int best = 0;
  std::vector<const std::string*> found;
  for (const std::string& program : programs) {
    const int match = Match(program, name);
    if (match > best) found.clear(), best = match;
    if (match == best && match > 0) found.push_back(&program);
  }
  return found.size() == 1 ? *found.front() : std::string();
}

// The folder's name as a launch script's: lowercased, each run of what a shell or FAT would
// take otherwise one "_", no dot or "_" at either end.
std::string ScriptName(std::string_view folderName) {
  const bool utf8 = !platform::FatNameCheck(folderName).notUtf8;
  std::string stem;
  for (const char c : folderName) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || (byte >= 0x80 && utf8);
    if (keep) {
      stem += AsciiLower(c);
    } else if (stem.empty() || stem.back() != '_') {
      stem += '_';
    }
  }
  if (stem.size() > kLongestStem) {
    std::size_t cut = kLongestStem;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  const auto trimmed = [](char c) { return c == '.' || c == '_'; };
  while (!stem.empty() && trimmed(stem.back())) stem.pop_back();
  stem.erase(0, std::find_if_not(stem.begin(), stem.end(), trimmed) - stem.begin());
  if (stem.empty()) stem = "game";
  // A DOS device name stays one whatever its suffix: "con.gpe" is CON.
  if (platform::FatNameRefusal(stem + ".gpe")) stem += "_game";
  return stem + ".gpe";
}

std::string ProgramCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " program" : " programs");
}

}  // namespace

FolderProposal ProposeFromFiles(std::string_view folderName, const std::vector<std::string>& files,
                                std::string_view archiveName) {
  FolderProposal proposal;
  proposal.gameName = ScriptName(folderName);
  const std::string dir(folderName);
  proposal.gameDir =
      "games/" + (platform::FatNameRefusal(dir) ? std::string(Stem(proposal.gameName)) : dir);

  std::vector<std::string> games, installers, longNames;
  for (const std::string& file : files) {
    if (!IsProgram(file)) continue;
    if (!IsShortName(file)) {
      longNames.push_back(file);
      continue;
    }
    // DOS shows its names in capitals.
    (IsInstaller(file) ? installers : games).push_back(Upper(file));
  }
  std::sort(games.begin(), games.end());
  std::sort(installers.begin(), installers.end());
  std::sort(longNames.begin(), longNames.end());
  const std::size_t count = games.size() + installers.size() + longNames.size();
  proposal.programCount = count;
  const std::vector<std::string>& pool = games.empty() ? installers : games;
  if (pool.size() == 1) {
    proposal.gameExe = pool.front();
  } else {
    proposal.gameExe = Matching(pool, folderName);
    if (proposal.gameExe.empty()) proposal.gameExe = Matching(pool, archiveName);
  }
  proposal.programs = games;
  proposal.programs.insert(proposal.programs.end(), installers.begin(), installers.end());

  std::string& note = proposal.note;
  note = "Proposed from the folder's files: ";
  if (!proposal.gameExe.empty()) {
    note += proposal.gameExe + " of " + ProgramCount(count);
    if (games.empty()) note += ", an installer, nothing else being there";
    note += ".";
  } else if (proposal.programs.empty()) {
    note += "no program DOS starts as typed (.BAT, .EXE or .COM) at the folder's top.";
  } else {
    note += "no program picked of " + ProgramCount(count) + "; Game Executable's list offers them.";
  }
  for (const std::string& name : longNames) {
    note += " " + name +
            " is longer than 8.3, which DOS does not start as typed: DIR in DOSBox shows its "
            "short name.";
  }
  note += " Check them before saving.";
  return proposal;
}

}  // namespace orvandel
