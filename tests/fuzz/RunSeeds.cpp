// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the fuzz target over the files of the given directories, for builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileBytes.h"

// Stands in for libFuzzer's driver: it lists the seed files, lets the target initialise, then
// feeds it one file after another.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      // Paths are made absolute before LLVMFuzzerInitialize runs, as that changes the current
      // directory.
      inputs.push_back(std::filesystem::absolute(entry.path()));
    }
  }
  LLVMFuzzerInitialize(&argc, &argv);
  for (const auto& input : inputs) {
    const std::string bytes = orvandel::test::ReadFile(input);
    std::fprintf(stderr, "%s\n", input.filename().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // Finding no seeds counts as failure, so a wrong directory cannot pass.
  return inputs.empty() ? 1 : 0;
}
