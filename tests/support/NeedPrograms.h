// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

namespace orvandel::test {

// Whether a program of that name is on PATH.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The Debian package of a program the end-to-end tests run.
inline std::string PackageOf(std::string_view program) {
  if (program == "timeout") return "coreutils";
  if (program == "Xvfb") return "xvfb";
  if (program == "mkfs.vfat") return "dosfstools";
  if (program == "fusermount") return "fuse";
  return std::string(program);
}

// In a plain ctest a test whose programs are not all on PATH is skipped, naming the packages to
// install. The test command installs them and sets ORVANDEL_REQUIRE_PEERS=1: there a missing
// program fails the test instead. Call it from SetUp, where either ends the test before its
// body, or at a test's start followed by `if (IsSkipped() || HasFatalFailure()) return;`.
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
