// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "card/CardCommand.h"

// The card's games from the command line; each gives the exit status.
namespace orvandel::library {

// "--check-card CARD": one line a game on out, FOLDER<TAB>SCRIPT<TAB>STATE, sorted by folder;
// 0 when every game is ok, 1 when any is not or the card cannot be read (said on err).
int RunCheckCard(const std::string& cardRoot, std::FILE* out, std::FILE* err);

// "--remove-from-card CARD FOLDER": 0 and a line on out saying what was removed, 1 and the
// refusal on err.
int RunRemoveFromCard(const std::string& cardRoot, const std::string& folder, std::FILE* out,
                      std::FILE* err);

// "--copy-from-card CARD FOLDER DEST": the game's folder copied into DEST, written and verified
// as a copy to the card is; the files of DEST that differ are replaced as replacing says
// (Older: those of DEST older than the card's).
int RunCopyFromCard(const std::string& cardRoot, const std::string& folder, const std::string& dest,
                    card::Replacing replacing, std::FILE* err);

}  // namespace orvandel::library
