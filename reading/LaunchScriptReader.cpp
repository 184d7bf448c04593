// SPDX-License-Identifier: GPL-3.0-or-later
// A launch script is known by its content: "#! /bin/sh" or "#!/bin/sh" first, and the lines
// that set DIRROOT and DIRGAME, in the plain or the quoted form Save writes, read as sh would.
#include <optional>

#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "platform/AsciiCase.h"
#include "reading/Readers.h"
#include "reading/ShellValue.h"
#include "reading/TextLines.h"

namespace orvandel::reading {

namespace {

constexpr std::string_view kShells[] = {"#! /bin/sh", "#!/bin/sh"};

// The text after NAME= where the line assigns that variable.
std::optional<std::string_view> Assigned(std::string_view text, std::string_view variable) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.size() > variable.size() && text.starts_with(variable) && text[variable.size()] == '=') {
    return text.substr(variable.size() + 1);
  }
  return std::nullopt;
}

// The assigned value's part after prefix, where it starts with it and can be held.
std::optional<std::string> After(const std::optional<std::string>& value, std::string_view prefix) {
  if (!value || !value->starts_with(prefix) || !FitsOneLine(*value)) return std::nullopt;
  return value->substr(prefix.size());
}

}  // namespace

bool StartsLikeLaunchScript(std::string_view head) {
  for (std::string_view shell : kShells) {
    if (!head.starts_with(shell)) continue;
    const std::string_view rest = head.substr(shell.size());
    if (rest.empty() || rest.starts_with("\n") || rest.starts_with("\r\n") || rest == "\r") {
      return true;
    }
  }
  return false;
}

bool ScriptLikeName(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return true;
  const std::string_view suffix = name.substr(dot);
  return SameIgnoringAsciiCase(suffix, ".gpe") || SameIgnoringAsciiCase(suffix, ".gpu") ||
         SameIgnoringAsciiCase(suffix, ".sh");
}

std::optional<std::string> LaunchScript::Below() const {
  if (!dosBoxDir || !gameDir) return std::nullopt;
  return *dosBoxDir + "/" + *gameDir;
}

std::optional<LaunchScript> ReadLaunchScript(const std::string& name, std::string_view bytes) {
  if (!StartsLikeLaunchScript(bytes)) return std::nullopt;
  LaunchScript script{name, 0, std::nullopt, std::nullopt, {}};
  FileNotes notes(script.notes, name);
  // The last assignment of each: the value the shell goes on with.
  std::optional<TextLine> rootLine, gameLine;
  std::string_view rootText, gameText;
  bool crlf = false;
  LineReader lines(bytes, notes);
  for (TextLine line; lines.Next(line);) {
    crlf = crlf || line.crlf;
    if (const auto root = Assigned(line.text, "DIRROOT")) {
      rootLine = line;
      rootText = *root;
    } else if (const auto game = Assigned(line.text, "DIRGAME")) {
      gameLine = line;
      gameText = *game;
    }
  }
  if (!rootLine || !gameLine) return std::nullopt;
  if (crlf) {
    notes.Add(0,
              "its lines end in CR LF, which /bin/sh takes as part of each line; read "
              "without the CR");
  }

  const std::optional<std::string> root = AssignedValue(rootText);
  std::optional<std::string> game;
  // DIRGAME may build on DIRROOT only once the shell has set it.
  if (root && rootLine->number < gameLine->number) {
    game = AssignedValue(gameText, {{"DIRROOT", *root}});
  } else {
    game = AssignedValue(gameText);
  }
  script.dosBoxDir = After(root, kCardRoot);
  script.gameDir = root ? After(game, *root + "/") : std::nullopt;
  if (!script.dosBoxDir) {
    notes.Add(rootLine->number, "DIRROOT=" + Quoted(rootText) + " is not a folder below " +
                                    std::string(kCardRoot) + " in a form this tool reads; " +
                                    std::string(kDosBoxDirLabel) + " not taken from it");
  } else if (!script.gameDir) {
    notes.Add(gameLine->number, "DIRGAME=" + Quoted(gameText) +
                                    " is not a folder below DIRROOT in a form this tool reads; " +
                                    std::string(kGameDirLabel) + " not taken from it");
  }
  if (!script.gameDir) script.dosBoxDir.reset();
  return script;
}

}  // namespace orvandel::reading
