// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/Scratch.h"

namespace orvandel::test {

// The Debian package of a program the end-to-end tests run.
inline std::string PackageOf(std::string_view program) {
  if (program == "timeout") return "coreutils";
  if (program == "Xvfb") return "xvfb";
  return std::string(program);
}

// For a test's SetUp: a test whose programs are not all installed is skipped, naming the
// packages to install; under the test command (ORVANDEL_REQUIRE_PEERS=1), which installs
// them, it fails.
inline void NeedPrograms(std::initializer_list<std::string_view> programs) {
  std::string missing;
  std::string install = "apt-get install";
  for (const std::string_view program : programs) {
    if (OnPath(std::string(program))) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(program);
    install += " " + PackageOf(program);
  }
  if (missing.empty()) return;
  const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
  if (required && std::string_view(required) == "1") {
    FAIL() << "Missing: " << missing << "; " << install;
  }
  GTEST_SKIP() << "Missing: " << missing << "; " << install;
}

}  // namespace orvandel::test
