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
  if (program == "mkfs.vfat") return "dosfstools";
  if (program == "fusermount") return "fuse";
  return std::string(program);
}

// In a plain ctest a test whose programs are not all installed is skipped, saying what to
// install; the test command installs them and sets ORVANDEL_REQUIRE_PEERS, so there it fails.
// Call it from SetUp, or at a test's start followed by a check of IsSkipped().
inline void NeedPrograms(std::initializer_list<std::string_view> programs) {
  std::string missing, packages;
  int count = 0;
  for (const std::string_view program : programs) {
    if (OnPath(std::string(program))) continue;
    missing += (count++ ? ", " : "") + std::string(program);
    packages += " " + PackageOf(program);
  }
  if (count == 0) return;
  const std::string message =
      missing + (count == 1 ? " is" : " are") + " not installed: apt-get install" + packages;
  const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
  if (required && std::string_view(required) == "1") FAIL() << message;
  GTEST_SKIP() << message;
}

}  // namespace orvandel::test
