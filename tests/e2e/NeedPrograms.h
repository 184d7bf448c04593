// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "support/Scratch.h"

namespace orvandel::test {

// In a plain ctest a test whose programs are not all installed is skipped, saying what to
// install; the test command installs them and sets ORVANDEL_REQUIRE_PEERS, so there it fails.
// Call it from SetUp or at a test's start, where GTEST_SKIP and FAIL end the test.
inline void NeedPrograms(std::initializer_list<std::string> programs) {
  std::string missing, packages;
  int count = 0;
  for (const std::string& program : programs) {
    if (OnPath(program)) continue;
    missing += (count++ ? ", " : "") + program;
    packages += " " + (program == "timeout" ? std::string("coreutils") : program);
  }
  if (count == 0) return;
  const std::string message =
      missing + (count == 1 ? " is" : " are") + " not installed: apt-get install" + packages;
  const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
  if (required && std::string(required) == "1") FAIL() << message;
  GTEST_SKIP() << message;
}

}  // namespace orvandel::test
