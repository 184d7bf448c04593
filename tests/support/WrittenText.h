// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvandel::test {

// The lines, each ended by one LF, as the files hold them.
std::string Joined(const std::vector<std::string>& lines);

// The handheld's two fixed places moved below top: "/mnt/sd/" becomes top/sd/ and
// "/usr/gp2x" top/gp2x; nothing else of text changes.
std::string OnScratchCard(std::string text, const std::filesystem::path& top);

}  // namespace orvandel::test
