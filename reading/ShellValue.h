// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

struct ShellVariable {
  std::string_view name;
  std::string_view value;
};

// The value sh assigns for the text after NAME= on a line of its own: quotes and backslashes
// removed as the shell removes them, and ${NAME} or $NAME of the given variables expanded (no
// field splitting in an assignment). Nothing where the shell would do more than that: another
// expansion, a command substitution, a tilde, an operator, a quote left open, or further words.
std::optional<std::string> AssignedValue(std::string_view text,
                                         const std::vector<ShellVariable>& variables = {});

}  // namespace orvandel
