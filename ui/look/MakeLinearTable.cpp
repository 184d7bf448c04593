// SPDX-License-Identifier: GPL-3.0-or-later
// Run at build time: writes LinearLight of each 8-bit channel value as a colour gives it (QColor
// keeps 16 bits a channel, and redF() and the like divide them by 65535 in float), as a C++
// table that the program reads instead of calling the maths library's pow at start.
// Usage: make_linear_table OUTPUT
#include <cstdio>

#include "ui/look/LinearLight.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_linear_table OUTPUT\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Made by make_linear_table.\nconstexpr double kLinearLight[256] = {\n", out);
  for (int value = 0; value < 256; ++value) {
    // 17 digits read back as the same double.
    std::fprintf(out, "    %.17g,\n",
                 orvandel::ui::LinearLight(static_cast<float>(value * 257) / 65535.0F));
  }
  std::fputs("};\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
