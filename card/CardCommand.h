// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace orvandel::card {

// Which of the card's other versions of the game's files are replaced.
enum class Replacing {
  None,   // all kept and named
  Older,  // "--replace-older": those older than the save folder's
  All,    // "--replace"
};

// "--copy-to-card CARD [FOLDER]": copies the save in folder ("" is the current directory)
// onto the card root, with the window's checks; its questions are warnings, and changed
// files of the card are replaced as replacing says. Messages go to err, progress too where
// it is a terminal; SIGINT and SIGTERM cancel the copy as the window's Cancel does. Gives the
// exit status: 0 when the copy ended as asked, 1 otherwise (a cancel included).
int RunCardCommand(const std::string& cardRoot, const std::string& folder, Replacing replacing,
                   std::FILE* err);

}  // namespace orvandel::card
