// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvandel::test {

// Runs fn in a forked child and gives its exit status (or 128 + signal). With
// unprivileged set, a child running as root first drops to an ordinary user, so that
// permission bits bind it. A watchdog kills a child still running after that many seconds
// (128 + SIGALRM).
int RunInChild(const std::function<int()>& fn, bool unprivileged = false,
               unsigned watchdogSeconds = 0);

// Runs argv in dir with extra environment, standard input from /dev/null and both outputs
// into log; gives the exit status as RunInChild does (127: it could not be run).
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::map<std::string, std::string>& env, const std::filesystem::path& log);

}  // namespace orvandel::test
