# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the program on a virtual X server and reads both windows over the accessibility bus,
as a screen reader does: roles, names and states, against accessible_tree.txt.

Usage: accessible_tree.py PROGRAM"""

import difflib
import os
import sys

from desktop import Desktop, children, find, focused, press, states, tree, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


def expected_sections():
    """The fixture's sections by title, <keys> written out from the key names' fixture."""
    with open(os.path.join(HERE, "..", "key_spoken_names.tsv"), encoding="utf-8") as names:
        keys = [line.rstrip("\n").split("\t")[1] for line in names
                if line.strip() and not line.startswith("#")]
    sections, lines = {}, None
    with open(os.path.join(HERE, "accessible_tree.txt"), encoding="utf-8") as fixture:
        for line in fixture:
            line = line.rstrip("\n")
            if line.startswith("== "):
                lines = sections.setdefault(line[3:], [])
            elif line.strip() == "<keys>":
                indent = line[:line.index("<")]
                lines += [f'{indent}push button "{key}" []' for key in keys]
            elif line and not line.startswith("#"):
                lines.append(line)
    return sections


def main(program):
    expected = expected_sections()
    seen = {}
    with Desktop("xcb") as desktop:
        app = desktop.start(program, desktop.folder)
        desktop.focus_x_window("--name", "^Orvandel - $")
        wait_for("the focus in Game Name",
                 lambda: [f for f in focused(app) if f.get_name() == "Game Name"])
        titles = iter(expected)
        seen[next(titles)] = tree(children(app)[0])

        ram = find(app, "combo box", "Amount of RAM")
        press(ram, "ShowMenu")
        wait_for("the RAM list's drop-down", lambda: "expanded" in states(ram))
        desktop.keys("Down", "Down", "Return")
        wait_for("the drop-down to close", lambda: "expanded" not in states(ram))
        seen[next(titles)] = tree(ram)

        tabs = find(app, "page tab list", "")
        press(find(tabs, "page tab", "Other Options And Info"), "Press")
        wait_for("page 3", lambda: find(app, "text", "Info"))
        seen[next(titles)] = tree(tabs)
        press(find(tabs, "page tab", "Set New Game For GP2X DosBox"), "Press")

        press(find(app, "push button", "A"), "Press")
        keyboard = wait_for("the keyboard window", lambda: find(app, "dialog", "Virtual Keyboard"))
        wait_for("the keyboard window to be active", lambda: "active" in states(keyboard))
        seen[next(titles)] = tree(keyboard)

    failed = 0
    for title, lines in expected.items():
        if seen[title] != lines:
            failed += 1
            print(f"-- {title}: what the bus says differs (- expected, + seen)")
            sys.stdout.writelines(line + "\n" for line in difflib.unified_diff(
                lines, seen[title], "expected", "seen", lineterm="", n=1))
    print(f"{failed} of the {len(expected)} views differ" if failed else "every view as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
