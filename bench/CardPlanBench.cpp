// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "card/CardPlan.h"
#include "output/Fixtures.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

// A game of 10,000 files in one folder, the plan made for a card without it or with all of it:
// the name checks and the card's lookups are linear in the folder's names.
void BM_PlanManyFilesInOneFolder(benchmark::State& state) {
  const bool onCard = state.range(0) != 0;
  test::ScratchDir dir(test::MemoryBacked());
  const fs::path save = dir.path() / "save", game = dir.path() / "card/dosbox/games/keen";
  fs::create_directories(save);
  fs::create_directories(game);
  for (const char* name : {"dosbox.conf", "keen.gpe", "mapper.txt"}) {
    test::WriteFile(save / name, test::Fixture(std::string("output/golden/full/") + name));
  }
  for (int i = 0; i < 10'000; ++i) {
    const std::string name = "LEVEL" + std::to_string(i) + ".DAT";
    test::WriteFile(save / name, "x");
    if (onCard) test::WriteFile(game / name, "y");  // same size, other bytes: compared
  }
  const std::string card = (dir.path() / "card").string();
  for (auto _ : state) {
    benchmark::DoNotOptimize(card::PlanCardCopy(save.string(), test::FullSettings(), card));
  }
}
BENCHMARK(BM_PlanManyFilesInOneFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvandel
