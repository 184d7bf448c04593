// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace orvandel {

// True when the shell reads the text as one literal word without any quoting.
bool IsPlainShellWord(std::string_view text);
// The text as one single-quoted shell word; a ' inside becomes '\''.
std::string SingleQuoted(std::string_view text);

}  // namespace orvandel
