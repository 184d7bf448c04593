// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace orvandel::platform {

// Each line of text as one line of the program's messages, "orvandel: LINE", as the commands
// that run without a window say what they did.
void SayLines(std::FILE* to, const std::string& text);

}  // namespace orvandel::platform
