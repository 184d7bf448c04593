// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvandel::test {

namespace fs = std::filesystem;

// Moves whole files to and from strings in binary mode, so that bytes pass unchanged; a file that
// cannot be opened throws with its path.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open leaves the stream failed, so this check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Fixture(const std::string& relative) {
  return ReadFile(fs::path(ORVANDEL_TEST_SOURCE_DIR) / relative);
}

}  // namespace orvandel::test
