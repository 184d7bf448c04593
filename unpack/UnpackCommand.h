// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "reading/Proposals.h"
#include "unpack/Unpack.h"

namespace orvandel::unpack {

// The suffixes of a game's archives, as a chooser filters them and a drop knows them.
inline constexpr const char* kArchiveSuffixes[] = {".zip", ".7z",      ".rar", ".lzh",    ".lha",
                                                   ".arj", ".cab",     ".tar", ".tgz",    ".tar.gz",
                                                   ".tbz", ".tar.bz2", ".txz", ".tar.xz", ".iso"};

// The archive's name without its folder and its suffix, whatever its case: "Keen4" of
// "/dl/Keen4.Tar.gz".
std::string ArchiveStem(const std::string& archive);

// The files' names at the top of an unpacked folder, and what they propose.
FolderProposal ProposalOf(const std::string& folder, const std::string& archive);

// "Unpacked 214 files (12.5 MB) into ~/gp2x/keen4; its program is KEEN4E.EXE."
std::string EndMessage(const Unpacked& unpacked, const std::string& shownFolder,
                       const FolderProposal& proposal);

// "orvandel --unpack ARCHIVE FOLDER": the unpack with its progress on err where err is a
// terminal, then the end message or the refusal there. Gives the exit status: 0 unpacked, 1
// refused or failed.
int RunUnpackCommand(const std::string& archive, const std::string& folder, std::FILE* err);

}  // namespace orvandel::unpack
