# SPDX-License-Identifier: GPL-3.0-or-later
"""Presses the numeric pad's + on the keyboard window as a display server delivers it, typed
with xdotool: on X itself (xcb), or through Weston running on X (wayland). On both it must pick
key_kp_plus. The windows are found and waited for over the accessibility bus.

Usage: keypad_keys.py PROGRAM xcb|wayland"""

import sys

from desktop import Desktop, find, focused, press, states, text, wait_for


def main(program, platform):
    with Desktop(platform) as desktop:
        app = desktop.start(program, desktop.folder)
        on_x = platform == "xcb"
        if on_x:
            desktop.focus_x_window("--name", "^Orvandel - $")
        wait_for("the main window to be active",
                 lambda: "active" in states(find(app, "frame", "Orvandel - ")))

        press(find(app, "push button", "A"), "Press")
        keyboard = wait_for("the keyboard window", lambda: find(app, "dialog", "Virtual Keyboard"))
        if on_x:
            desktop.focus_x_window("--name", "^Virtual Keyboard$")
        wait_for("the focus on Use Key",
                 lambda: "active" in states(keyboard)
                 and [f for f in focused(keyboard) if f.get_name() == "Use Key"])
        desktop.keys("KP_Add", "Return")
        wait_for("the keyboard window to close",
                 lambda: not find(app, "dialog", "Virtual Keyboard"))
        picked = text(find(app, "text", "A key"))

    print(f"{platform}: the numeric pad's + picked {picked!r}")
    return 0 if picked == "key_kp_plus" else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
