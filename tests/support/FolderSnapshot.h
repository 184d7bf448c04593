// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace orvandel::test {

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& dir = ".");

// Every entry below dir by relative path: a file's bytes, a link's target, or the kind of
// anything else. Two equal snapshots: nothing was added, removed or changed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir = ".");

}  // namespace orvandel::test
