// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "ui/Application.h"

// Keeps one application object alive around the whole run, because the benchmarks' widgets cannot
// exist without it.
int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
