// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HomeAsTilde.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/EnvironmentGuard.h"

namespace orvandel::platform {
namespace {

// Sets HOME row by row and checks that a path is shortened when the home folder is a leading run
// of whole parts, so /home/u leaves /home/uv alone; a HOME that is "/", empty or unset shortens
// nothing.
TEST(HomeAsTilde, WritesTheHomeFolderAsATildeOnlyWhereAWholePartIsIt) {
  const struct {
    std::optional<std::string> home;
    const char* path;
    const char* shown;
  } cases[] = {
      {"/home/u", "/home/u/gp2x/keen4", "~/gp2x/keen4"},
      {"/home/u", "/home/u", "~"},
      {"/home/u/", "/home/u/gp2x", "~/gp2x"},
      {"/home//u/.", "/home/u/gp2x", "~/gp2x"},
      {"/home/u", "/home/uv/gp2x", "/home/uv/gp2x"},
      {"/home/u", "/srv/home/u", "/srv/home/u"},
      {"/", "/gp2x", "/gp2x"},
      {"", "/home/u/gp2x", "/home/u/gp2x"},
      {std::nullopt, "/home/u/gp2x", "/home/u/gp2x"},
  };
  for (const auto& c : cases) {
    // The guard lives for one pass of the loop, so its HOME ends with the row.
    const test::EnvironmentGuard home({{"HOME", c.home}});
    EXPECT_EQ(HomeAsTilde(c.path), c.shown) << c.home.value_or("(unset)") << " " << c.path;
  }
}

}  // namespace
}  // namespace orvandel::platform
