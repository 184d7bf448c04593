# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop of a test's own: a virtual X server, Weston on it when Wayland is asked for, a
session bus with the accessibility bus it starts, the program started on them, keys typed with
xdotool, and the program's windows read from outside over the accessibility bus, as a screen
reader reads them. Nothing is shared with another test running at the same time."""

import os
import shutil
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TIMEOUT = 30


def wait_for(what, probe, timeout=TIMEOUT):
    """The first true answer of probe, tried until timeout seconds have passed."""
    end = time.monotonic() + timeout
    while True:
        answer = probe()
        if answer:
            return answer
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def states(accessible):
    return {state.value_nick for state in accessible.get_state_set().get_states()}


def text(accessible):
    return Atspi.Text.get_text(accessible, 0, -1)


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def find(accessible, role, name):
    """The first object below accessible, depth first, with that role and name."""
    for child in children(accessible):
        if child.get_role_name() == role and child.get_name() == name:
            return child
        found = find(child, role, name)
        if found:
            return found
    return None


def focused(accessible):
    """The objects below accessible that claim the focus."""
    found = []
    for child in children(accessible):
        if "focused" in states(child):
            found.append(child)
        found += focused(child)
    return found


# The states a screen reader speaks of; the rest (enabled, visible ...) say little here.
SPOKEN_STATES = {"active", "checked", "editable", "expanded", "focusable", "focused", "modal",
                 "multi-line", "read-only", "selectable", "selected"}


def tree(accessible, depth=0):
    """The object and all below it, a line each: its role, its name and its spoken states,
    indented two spaces a level."""
    spoken = " ".join(sorted(states(accessible) & SPOKEN_STATES))
    lines = ["  " * depth + f'{accessible.get_role_name()} "{accessible.get_name()}" [{spoken}]']
    for child in children(accessible):
        lines += tree(child, depth + 1)
    return lines


def press(accessible, action):
    for i in range(accessible.get_n_actions()):
        if accessible.get_action_name(i) == action:
            accessible.do_action(i)
            return
    raise AssertionError(f"{accessible.get_name()!r} has no action {action}")


class Desktop:
    """Xvfb, and Weston inside it for the wayland platform; closed with everything started."""

    def __init__(self, platform):
        self.folder = tempfile.mkdtemp(prefix="orvandel-desktop-")
        self.processes = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "AT_SPI_BUS_ADDRESS") and not k.startswith("QT_")}
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["QT_QPA_PLATFORM"] = platform
        try:
            self._start_x()
            self._start_session_bus()
            if platform == "wayland":
                self.env["WAYLAND_DISPLAY"] = self._start_weston()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, failure, *_):
        if failure:
            for name, _, log in self.processes:
                log.flush()
                print(f"--- {name}'s output:\n{self.log(name)[-3000:]}")
        self.close()

    def _spawn(self, name, command, env=None, **options):
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, **options)
        self.processes.append((name, process, log))
        return process

    def _start_x(self):
        # Xvfb names the free display it took once it is ready for clients. Without -noreset
        # it resets whenever its last client leaves (the first xdotool, the accessibility bus's
        # launcher), and a client that comes during the reset can be turned away.
        read, write = os.pipe()
        self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start: " + self.log("Xvfb"))
        self.env["DISPLAY"] = ":" + number
        try:
            self.xdotool("getdisplaygeometry")
        except subprocess.CalledProcessError as error:
            raise AssertionError(f"Xvfb on :{number} takes no client: {error.stderr}"
                                 + self.log("Xvfb")) from None

    def _start_session_bus(self):
        # The accessibility bus's launcher makes its socket in the runtime folder that the
        # session bus gives it: this desktop's own, not the user's that every test would share.
        read, write = os.pipe()
        self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                             f"--print-address={write}"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise AssertionError("the session bus did not start: " + self.log("dbus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # This process reads the windows over it too; it connects at its first question.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def _start_weston(self):
        socket = "wayland-orvandel"
        self._spawn("weston", ["weston", "--backend=x11-backend.so", "--socket=" + socket,
                               "--use-pixman", "--width=1024", "--height=768", "--idle-time=0"])
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        wait_for("Weston's socket", lambda: os.path.exists(path))
        # Weston passes on the keys its own X window gets.
        self.focus_x_window("--class", "weston")
        return socket

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout

    def focus_x_window(self, *search):
        """Gives the keyboard to the X window that xdotool's search finds (no window manager
        runs to do it)."""
        window = self.xdotool("search", "--sync", *search).split()[0]
        self.xdotool("windowfocus", "--sync", window)

    def keys(self, *names):
        self.xdotool("key", "--delay", "50", *names)

    def start(self, program, folder):
        """Starts the program in folder with its accessibility on; gives its application
        object on the accessibility bus."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        process = self._spawn("program", [program], cwd=folder, env=env)
        desktop = Atspi.get_desktop(0)
        # Read live: a test looks at states that change.
        desktop.set_cache_mask(Atspi.Cache.NONE)

        def application():
            if process.poll() is not None:
                raise AssertionError("the program stopped: " + self.log("program"))
            for app in children(desktop):
                if app and app.get_process_id() == process.pid and app.get_child_count():
                    return app
            return None
        return wait_for("the program on the accessibility bus", application)

    def log(self, name):
        with open(os.path.join(self.folder, name + ".log"), "rb") as log:
            return log.read().decode(errors="replace")

    def close(self):
        for _, process, log in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            log.close()
        self.processes = []
        shutil.rmtree(self.folder, ignore_errors=True)
