// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// The program part of a DOS command line as DOSBox's shell splits a batch file's line: after
// the blanks and one "@" before it, up to the first blank, tab, switch ("/") or "=".
std::string_view DosCommandWord(std::string_view command);

// The host file that DOS starts for a command word typed at C:\ with folder mounted as C:,
// by its path below folder; nothing when DOS would answer "Bad command or file name".
// DOS names ignore case, a name without extension is tried as .COM, .EXE and .BAT in that
// order, and "\" separates folders.
std::optional<std::string> FindDosProgram(const std::string& folder, std::string_view word);

}  // namespace orvandel
