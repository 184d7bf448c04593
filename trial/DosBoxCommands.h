// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace orvandel {

// The command of DOSBox 0.74's own that it runs for a command word (as DosCommandWord gives
// it) instead of looking for a file: a shell command named by the word, or by the part before
// a "." or "\" in it ("DEL\GAME.BAT" is DEL), or a program of its Z: drive named by a word
// without a folder, which DOSBox finds on its PATH. The name as DOSBox lists it.
std::optional<std::string_view> DosBoxOwnCommand(std::string_view word);

}  // namespace orvandel
