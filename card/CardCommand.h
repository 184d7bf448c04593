// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace orvandel::card {

// "--copy-to-card CARD [FOLDER]": copies the save in folder ("" is the current directory)
// onto the card root, with the window's checks; its questions are warnings, and changed
// files of the card are replaced only with replace. Messages go to err, progress too where
// it is a terminal; SIGINT and SIGTERM cancel the copy as the window's Cancel does. Gives the
// exit status: 0 when the copy ended as asked, 1 otherwise (a cancel included).
int RunCardCommand(const std::string& cardRoot, const std::string& folder, bool replace,
                   std::FILE* err);

}  // namespace orvandel::card
