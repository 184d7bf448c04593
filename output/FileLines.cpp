// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/FileLines.h"

namespace orvandel {

void WriteLines(TextOutputFile& file, const std::string& name,
                const std::vector<std::string>& lines, TextOutputFile::Kind kind) {
  file.Open(name, kind);
  // An exception from a write leaves at once, so the Close below runs only after every line went
  // through.
  for (const auto& line : lines) {
    file.Write(line);
    file.Write("\n");
  }
  file.Close();
}

}  // namespace orvandel
