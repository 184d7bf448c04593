#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes platform/FatUpCaseTable.h: FAT's up-case table, the Unicode simple upper-case mapping
of each code point of the Basic Multilingual Plane, as runs of code points that move by the same
distance. Run it again only to take a newer Unicode: python3 tools/make_fat_upcase.py"""
import pathlib
import unicodedata


def simple_upper(cp):
    c = chr(cp)
    upper = c.upper()
    if len(upper) == 1:
        return ord(upper)
    # Where the full mapping takes more than one character, the simple one is the title case
    # where that is one character (U+1F80 to U+1F88), else none.
    title = c.title()
    return ord(title) if len(title) == 1 else cp


def mapping():
    moves = {}
    for cp in range(0x10000):
        if 0xD800 <= cp < 0xE000:
            continue
        upper = simple_upper(cp)
        if upper != cp and upper < 0x10000:
            moves[cp] = upper
    return moves


def runs(moves):
    """(first, last, delta, step): every step-th code point from first to last moves by delta,
    those between do not move."""
    out = []
    for cp in sorted(moves):
        delta = moves[cp] - cp
        if out:
            first, last, d, step = out[-1]
            if d == delta and cp - last == step:
                out[-1] = (first, cp, d, step)
                continue
            if d == delta and first == last and cp - last in (1, 2):
                out[-1] = (first, cp, d, cp - last)
                continue
        out.append((cp, cp, delta, 1))
    return out


def main():
    table = runs(mapping())
    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// Written by tools/make_fat_upcase.py from Unicode %s: do not edit." % unicodedata.unidata_version,
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace orvandel::platform::fat_upcase {",
        "",
        "// Every step-th code point from first to last moves by delta; those between do not.",
        "struct Run {",
        "  std::uint16_t first, last;",
        "  std::int32_t delta;",
        "  std::uint8_t step;",
        "};",
        "",
        "// clang-format off",
        "inline constexpr Run kRuns[] = {",
    ]
    lines += ["    {0x%04X, 0x%04X, %d, %d}," % run for run in table]
    lines += ["};", "// clang-format on", "", "}  // namespace orvandel::platform::fat_upcase", ""]
    target = pathlib.Path(__file__).resolve().parent.parent / "platform" / "FatUpCaseTable.h"
    target.write_text("\n".join(lines))


main()
