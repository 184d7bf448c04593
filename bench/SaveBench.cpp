#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output/Fixtures.h"
#include "output/GameFiles.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

// Saves into memory-backed storage where there is some, so the disk is not measured.
class TmpfsDir {
 public:
  TmpfsDir() : previous_(fs::current_path()) {
    std::string pattern =
        (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path())
            .append("orvandel-bench-XXXXXX")
            .string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    fs::current_path(path_);
  }
  ~TmpfsDir() {
    fs::current_path(previous_);
    fs::remove_all(path_);
  }

 private:
  fs::path previous_, path_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + '\n';
  return bytes;
}

void BM_SaveGameConfig(benchmark::State& state) {
  TmpfsDir dir;
  const GameSettings settings = test::FullSettings();
  GameConfigSave save;
  for (auto _ : state) save.SaveGameConfig(settings);
}
BENCHMARK(BM_SaveGameConfig);

// The floor: the same three files, each created, written with one write, closed, the script
// made executable.
void BM_SaveFloor(benchmark::State& state) {
  TmpfsDir dir;
  const GameSettings settings = test::FullSettings();
  const std::string files[3][2] = {{"dosbox.conf", Joined(EmulatorConfigLines(settings))},
                                   {"keen.gpe", Joined(LaunchScriptLines(settings))},
                                   {"mapper.txt", Joined(MapperLines(settings))}};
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
