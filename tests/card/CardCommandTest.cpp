// SPDX-License-Identifier: GPL-3.0-or-later
// --copy-to-card's progress as a terminal shows it.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "card/CardCommand.h"
#include "output/Fixtures.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

// Runs the copy command with a pseudo-terminal as its output, gathers what it prints in a second
// thread, then reads the progress counts out of the text. The counts may not fall, and the last
// must equal the total.
TEST(CardCommandProgress, CountsEachFileOnceAndEndsAtTheTotal) {
  test::ScratchDir dir;
  const fs::path save = dir.path() / "save";
  fs::create_directories(save);
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    test::WriteFile(save / name, test::Fixture(std::string("output/golden/full/") + name));
  }
  // With the three above this makes the 8 files the counts are checked against.
  for (int i = 0; i < 5; ++i) test::WriteFile(save / ("F" + std::to_string(i) + ".DAT"), "bytes");
  fs::create_directories(dir.path() / "card");

  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string shown;
  // Reads while the command runs, as a terminal's buffer is finite and a full one would block the
  // writer.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  });
  std::FILE* terminal = ::fdopen(slave, "w");
  ASSERT_NE(terminal, nullptr);
  const int status = card::RunCardCommand((dir.path() / "card").string(), save.string(),
                                          card::Replacing::None, terminal);
  std::fclose(terminal);  // the reader sees the end
  // Only after the join may this thread read the text the other one appended to.
  reader.join();
  ::close(master);
  EXPECT_EQ(status, 0);

  const std::regex counted("copying ([0-9]+) of ([0-9]+) files");
  int last = 0;
  for (std::sregex_iterator at(shown.begin(), shown.end(), counted), end; at != end; ++at) {
    const int n = std::stoi((*at)[1]);
    EXPECT_EQ(std::stoi((*at)[2]), 8);
    EXPECT_GE(n, last) << at->str();
    EXPECT_LE(n, 8) << at->str();
    last = n;
  }
  // Stays 0 when no progress text matched, so silence fails here too.
  EXPECT_EQ(last, 8) << shown;
}

}  // namespace
}  // namespace orvandel
