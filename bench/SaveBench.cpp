// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "output/Fixtures.h"
#include "output/GameConfigSave.h"
#include "output/GameFileWriters.h"
#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"
#include "support/WrittenText.h"

namespace orvandel {
namespace {

// Where the save folder lies: in memory (tmpfs) or on the disk (the system's temporary folder).
std::filesystem::path Storage(std::int64_t onDisk) {
  return onDisk ? std::filesystem::temp_directory_path() : test::MemoryBacked();
}

// A save again and again into one folder, which may hold many files of other kinds: a large
// game's. Their number must not cost the save anything.
void BM_SaveGameConfig(benchmark::State& state) {
  test::ScratchDir dir(Storage(state.range(0)));
  for (std::int64_t i = 0; i < state.range(1); ++i) {
    test::WriteFile("GAME" + std::to_string(i) + ".DAT", "");
  }
  const GameSettings settings = test::FullSettings();
  GameConfigSave save;
  for (auto _ : state) save.Save(settings);
}
BENCHMARK(BM_SaveGameConfig)
    ->ArgNames({"disk", "unrelated"})
    ->Args({0, 0})
    ->Args({0, 10000})
    ->Args({1, 0})
    ->Args({1, 10000});

// The floor: the same durable work done plainly. Each file written with one write to a
// temporary file, flushed to disk, the script made executable, closed, renamed over the name,
// and the directory flushed.
using PlainFiles = std::array<std::array<std::string, 2>, 3>;

PlainFiles PlainFilesOf(const GameSettings& settings) {
  return {{{"dosbox.conf", test::Joined(EmulatorConfigLines(settings))},
           {"keen.gpe", test::Joined(LaunchScriptLines(settings))},
           {"mapper.txt", test::Joined(MapperLines(settings))}}};
}

void WritePlainly(const PlainFiles& files) {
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

void BM_SaveFloor(benchmark::State& state) {
  test::ScratchDir dir(Storage(state.range(0)));
  const PlainFiles files = PlainFilesOf(test::FullSettings());
  for (auto _ : state) WritePlainly(files);
}

// The first save of a run, which cleans the folder of killed saves' leftovers, in memory beside
// a large game's files, after an opening of the folder: what:0 without the listing the opening
// made, what:1 given it, as the window gives it, what:2 the floor's plain writes. Between the
// opening and the save the clock passes the folder's last change, as it does while a user
// edits; all three wait and open alike, so that they differ only in the save.
void BM_FirstSave(benchmark::State& state) {
  test::ScratchDir dir(test::MemoryBacked());
  for (std::int64_t i = 0; i < state.range(1); ++i) {
    test::WriteFile("GAME" + std::to_string(i) + ".DAT", "");
  }
  const GameSettings settings = test::FullSettings();
  const PlainFiles files = PlainFilesOf(settings);
  GameConfigSave().Save(settings);
  for (auto _ : state) {
    state.PauseTiming();
    struct stat folder;
    timespec now{};
    do {
      ::usleep(500);
      ::stat(".", &folder);
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < folder.st_ctim.tv_sec ||
             (now.tv_sec == folder.st_ctim.tv_sec && now.tv_nsec <= folder.st_ctim.tv_nsec));
    LoadedGameConfig opened = LoadGameConfig("");
    GameConfigSave save;
    state.ResumeTiming();
    if (state.range(0) == 2) {
      WritePlainly(files);
      continue;
    }
    if (state.range(0) == 1) save.Listed(std::move(opened.temporaries));
    save.Save(settings);
  }
}
BENCHMARK(BM_FirstSave)
    ->ArgNames({"what", "beside"})
    ->ArgsProduct({{0, 1, 2}, {0, 1000, 100000}})
    ->Iterations(200);

BENCHMARK(BM_SaveFloor)->ArgName("disk")->Arg(0)->Arg(1);

}  // namespace
}  // namespace orvandel
