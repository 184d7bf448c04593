// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "output/TextOutputFile.h"

namespace orvandel {

// Opens, writes each line followed by one LF, closes.
void WriteLines(TextOutputFile& file, const std::string& name,
                const std::vector<std::string>& lines,
                TextOutputFile::Kind kind = TextOutputFile::Kind::Plain);

}  // namespace orvandel
