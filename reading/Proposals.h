// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

// What a folder of a game's files, holding no save, says of the settings: its name and the
// program DOS would start at its top.
struct FolderProposal {
  std::string gameName;  // the folder's name, lowercased, made a script name FAT takes, ".gpe"
  std::string gameDir;   // "games/" and the folder's name
  std::string gameExe;   // the program picked, named as DOS sees it; empty when none was
  // The programs DOS would start at the folder's top, installers last: what Game Executable's
  // completion offers.
  std::vector<std::string> programs;
  // Every program at the top, those whose names are longer than 8.3 too: none, and the folder
  // is no game's.
  std::size_t programCount = 0;
  std::string note;  // what was proposed, to be checked before saving
};

// Proposes from the name of a folder and the names of the files at its top (folders left out).
// Installers and set-up programs are left out unless nothing else is there; of several
// programs left, the one whose name matches the folder's, else archive's (a name without its
// suffix; may be empty), is picked.
FolderProposal ProposeFromFiles(std::string_view folderName, const std::vector<std::string>& files,
                                std::string_view archiveName = {});

}  // namespace orvandel
