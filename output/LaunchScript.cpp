// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/FileLines.h"
#include "output/GameFileWriters.h"
#include "output/OutputError.h"
#include "output/ShellWords.h"

namespace orvandel {

std::vector<std::string> LaunchScriptLines(const GameSettings& s) {
  const std::string root = kCardRoot + s.DosBoxDir;
  if (IsPlainShellWord(root) && IsPlainShellWord(s.GameDir)) {
    return {
        "#! /bin/sh",
        "DIRROOT=" + root,
        "DIRGAME=${DIRROOT}/" + s.GameDir,
        "cd ${DIRGAME}",
        "${DIRROOT}/dosbox -conf ${DIRGAME}/dosbox.conf",
        "cd /usr/gp2x",
        "exec /usr/gp2x/gp2xmenu",
    };
  }
  // A blank or a shell character in a directory: literals single-quoted, expansions
  // double-quoted, so the shell sees each path as one word and runs nothing of it.
  return {
      "#! /bin/sh",
      "DIRROOT=" + SingleQuoted(root),
      "DIRGAME=\"${DIRROOT}\"/" + SingleQuoted(s.GameDir),
      "cd \"${DIRGAME}\"",
      "\"${DIRROOT}/dosbox\" -conf \"${DIRGAME}/dosbox.conf\"",
      "cd /usr/gp2x",
      "exec /usr/gp2x/gp2xmenu",
  };
}

void WriteLaunchScript(TextOutputFile& file, const GameSettings& settings) {
  if (settings.GameName.empty()) {
    throw OutputError(kEmptyFileName, {},
                      "The launch script needs a Game Name: it is saved under that name.");
  }
  WriteLines(file, settings.GameName, LaunchScriptLines(settings),
             TextOutputFile::Kind::Executable);
}

}  // namespace orvandel
