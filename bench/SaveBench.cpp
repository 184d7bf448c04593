#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output/Fixtures.h"
#include "output/GameFiles.h"
#include "support/Scratch.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

// Saves into memory-backed storage where there is some, so the disk is not measured.
fs::path MemoryBacked() {
  return fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

void BM_SaveGameConfig(benchmark::State& state) {
  test::ScratchDir dir(MemoryBacked());
  const GameSettings settings = test::FullSettings();
  GameConfigSave save;
  for (auto _ : state) save.SaveGameConfig(settings);
}
BENCHMARK(BM_SaveGameConfig);

// The floor: the same three files, each created, written with one write, closed, the script
// made executable.
void BM_SaveFloor(benchmark::State& state) {
  test::ScratchDir dir(MemoryBacked());
  const GameSettings settings = test::FullSettings();
  const std::string files[3][2] = {{"dosbox.conf", test::Joined(EmulatorConfigLines(settings))},
                                   {"keen.gpe", test::Joined(LaunchScriptLines(settings))},
                                   {"mapper.txt", test::Joined(MapperLines(settings))}};
  for (auto _ : state) {
    for (const auto& [name, bytes] : files) {
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
      if (&name == &files[1][0]) ::fchmod(fd, 0755);
      ::close(fd);
    }
  }
}
BENCHMARK(BM_SaveFloor);

}  // namespace
}  // namespace orvandel
