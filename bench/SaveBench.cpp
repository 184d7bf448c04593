// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "support/ScratchDir.h"
#include "support/WrittenText.h"

namespace orvandel {
namespace {

void BM_SaveGameConfig(benchmark::State& state) {
  test::ScratchDir dir(test::MemoryBacked());
  const GameSettings settings = test::FullSettings();
  GameConfigSave save;
  for (auto _ : state) save.Save(settings);
}
BENCHMARK(BM_SaveGameConfig);

// The floor: the same durable work done plainly. Each file written with one write to a
// temporary file, flushed to disk, the script made executable, closed, renamed over the name,
// and the directory flushed.
void BM_SaveFloor(benchmark::State& state) {
  test::ScratchDir dir(test::MemoryBacked());
  const GameSettings settings = test::FullSettings();
  const std::string files[3][2] = {{"dosbox.conf", test::Joined(EmulatorConfigLines(settings))},
                                   {"keen.gpe", test::Joined(LaunchScriptLines(settings))},
                                   {"mapper.txt", test::Joined(MapperLines(settings))}};
  for (auto _ : state) {
    for (const auto& [name, bytes] : files) {
      const std::string temporary = name + ".new";
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
      ::fsync(fd);
      if (&name == &files[1][0]) ::fchmod(fd, 0755);
      ::close(fd);
      ::rename(temporary.c_str(), name.c_str());
      const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(here);
      ::close(here);
    }
  }
}
BENCHMARK(BM_SaveFloor);

}  // namespace
}  // namespace orvandel
