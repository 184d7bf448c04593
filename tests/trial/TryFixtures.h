// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/EnvironmentGuard.h"
#include "support/FileBytes.h"

namespace orvandel::test {

// A program: an executable shell script of that body.
inline void WriteProgram(const std::filesystem::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Whether cond holds within the time, asked every 20 ms.
inline bool Eventually(const std::function<bool()>& cond,
                       std::chrono::milliseconds within = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The lines of a fixture below tests/trial/.
inline std::vector<std::string> FixtureLines(const std::string& name) {
  std::istringstream in(Fixture("trial/" + name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace orvandel::test
