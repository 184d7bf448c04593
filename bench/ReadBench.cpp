// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reading/LoadGameConfig.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

// Times LoadGameConfig against a floor that reads the same files with plain system calls. Each
// benchmark has its maker fill a scratch folder before the timed loop, so the writing is not
// counted, and each iteration then rereads the same files. The captures at the end pair both
// benchmarks with both makers, so a load figure compares with the floor of the same suffix.
constexpr const char* kNames[] = {"dosbox.conf", "keen.gpe", "mapper.txt"};

void WriteFullSave(const fs::path& dir) {
  for (const char* name : kNames) {
    test::WriteFile(dir / name, test::Fixture(std::string("output/golden/full/") + name));
  }
}

// The full save, its dosbox.conf grown to just under 1 MiB with sections and commented keys as
// DOSBox writes them, ahead of its own lines.
void WriteSaveWithLargeConfig(const fs::path& dir) {
  WriteFullSave(dir);
  const std::string config = test::ReadFile(dir / "dosbox.conf");
  const std::string block =
      "[render]\n# frameskip: How many frames DOSBox skips before drawing one.\n"
      "#    aspect: Do aspect correction.\n\nframeskip=0\naspect=false\nscaler=normal2x\n\n";
  // Room for one more block is tested before it is added, so growth stops at or below 1048576
  // bytes, the original lines included.
  std::string grown;
  while (grown.size() + block.size() + config.size() <= 1024 * 1024) grown += block;
  test::WriteFile(dir / "dosbox.conf", grown + config);
}

// The full save beside a large game's 10,000 files of its own, none of them a script.
void WriteSaveBesideManyFiles(const fs::path& dir) {
  WriteFullSave(dir);
  const std::string data = "MZ" + std::string(510, '\x90');
  for (int i = 0; i < 10'000; ++i) {
    test::WriteFile(dir / ("LEVEL" + std::to_string(i) + ".DAT"), data);
  }
}

using Folder = void (*)(const fs::path&);

void BM_LoadGameConfig(benchmark::State& state, Folder make) {
  test::ScratchDir dir(test::MemoryBacked());
  make(dir.path());
  for (auto _ : state) benchmark::DoNotOptimize(LoadGameConfig(dir.path().string()));
}

// The floor: the folder listed, and each of the three files opened, read whole and split into
// lines.
void BM_ReadFloor(benchmark::State& state, Folder make) {
  test::ScratchDir dir(test::MemoryBacked());
  make(dir.path());
  for (auto _ : state) {
    DIR* listing = ::opendir(dir.path().c_str());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
    ::closedir(listing);
    benchmark::DoNotOptimize(names.data());
    for (const char* name : kNames) {
      const int fd = ::open((dir.path() / name).c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      ::fstat(fd, &st);
      std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
      benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
      ::close(fd);
      std::vector<std::string_view> lines;
      for (std::size_t at = 0; at < bytes.size();) {
        auto end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        lines.emplace_back(bytes.data() + at, end - at);
        at = end + 1;
      }
      benchmark::DoNotOptimize(lines.data());
    }
  }
}

BENCHMARK_CAPTURE(BM_LoadGameConfig, Full, WriteFullSave);
BENCHMARK_CAPTURE(BM_ReadFloor, Full, WriteFullSave);
BENCHMARK_CAPTURE(BM_LoadGameConfig, LargeConfig, WriteSaveWithLargeConfig);
BENCHMARK_CAPTURE(BM_ReadFloor, LargeConfig, WriteSaveWithLargeConfig);
BENCHMARK_CAPTURE(BM_LoadGameConfig, BesideManyFiles, WriteSaveBesideManyFiles);
BENCHMARK_CAPTURE(BM_ReadFloor, BesideManyFiles, WriteSaveBesideManyFiles);

}  // namespace
}  // namespace orvandel
