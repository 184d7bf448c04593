#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package as a user gets it: lintian on the .deb, then the files unpacked into
# a scratch root (no system install): the desktop entry and the AppStream metadata through
# their validators, the command line of the unpacked program, and in the unpacked program's
# window on a virtual X server a save into FOLDER made by pressing "Save Game Config", an
# earlier save opened from FOLDER and saved again with Ctrl+S, and a saved game tried with
# --try FOLDER.
# Usage: check.sh PACKAGE.deb
set -euo pipefail
# shellcheck source=tests/support/x-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
deb=$(realpath "$1")
golden=$(cd "$(dirname "${BASH_SOURCE[0]}")/../output/golden/fresh" && pwd)
golden_full=$golden/../full
work=$(mktemp -d)
x_server_pid='' program_pid=''
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$x_server_pid" ] || kill "$x_server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # the unprivileged row below runs the program from here
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb" || fail "lintian"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/orvandel
app_id=$(basename "$root"/usr/share/applications/*.desktop .desktop)
# Hints and warnings fail too: desktop-file-validate exits 0 on them, and prints nothing when clean.
report=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1) || true
[ -z "$report" ] || fail "desktop entry: $report"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo"
grep -qx "Icon=$app_id" "$root/usr/share/applications/$app_id.desktop" || fail "Icon= is not $app_id"
# Only the menu says it is the menu: its first save then asks where to save.
grep -qx "Exec=orvandel --from-menu %f" "$root/usr/share/applications/$app_id.desktop" ||
  fail "Exec= does not say --from-menu"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" |
    grep -q "PNG image data, $size x $size," || fail "no $size px icon"
done
zcat "$root/usr/share/man/man1/orvandel.1.gz" | grep -q 'FOLDER' || fail "manual page"

# The command line, without a display: args | exit status | standard output | standard error.
# A file opens its folder, and a folder this user may not write opens to be looked at: both
# come as far as the display check. Leading NAME=value words of args set the environment. "~"
# stands for a line the output must contain, "=" for the whole output; empty for none. Status
# 124: still running after three seconds, with the window up.
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Recommends)" = dosbox ] || fail "the package does not recommend dosbox"
# The windows load their font from the files of fonts-wine; the program links Qt 6 and libc,
# which only dpkg-shlibdeps puts there.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for needed in fonts-wine libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qx "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
# Without a dpkg-shlibdeps that runs, the package build stops rather than leave them out: a
# stand-in that cannot run comes first on PATH (CMake finds /usr/bin's whatever PATH says).
config=$(dirname "$deb")/CPackConfig.cmake
if [ -f "$config" ]; then
  mkdir "$work/bin" "$work/no-shlibdeps"
  printf '#!/bin/sh\nexit 127\n' >"$work/bin/dpkg-shlibdeps"
  chmod +x "$work/bin/dpkg-shlibdeps"
  status=0
  PATH=$work/bin:$PATH cpack --config "$config" -B "$work/no-shlibdeps" >"$work/cpack.log" 2>&1 ||
    status=$?
  if [ "$status" -eq 0 ] || ! grep -q "install the Debian package dpkg-dev" "$work/cpack.log" ||
    [ -n "$(find "$work/no-shlibdeps" -name '*.deb')" ]; then
    fail "without dpkg-shlibdeps the package still built (status $status): $(cat "$work/cpack.log")"
  fi
fi
zcat "$root/usr/share/man/man1/orvandel.1.gz" | grep -q 'ORVANDEL_DOSBOX' ||
  fail "the manual page does not name ORVANDEL_DOSBOX"
# The manual page is the user's manual: each of its sections is one of the page's.
manual=$(dirname "${BASH_SOURCE[0]}")/../../docs/manual.md
page_sections=$(zcat "$root/usr/share/man/man1/orvandel.1.gz" | sed -n 's/^\.SH //p')
while IFS= read -r section; do
  grep -qxF -- "$section" <<<"$page_sections" || fail "the manual page lacks the section $section"
done < <(sed -n 's/^## //p' "$manual" | tr -d '`')
mkdir "$work/locked" && chmod 555 "$work/locked"
mkdir "$work/unreadable" && chmod 333 "$work/unreadable"
: >"$work/plain-file"
mkdir -m 700 "$work/runtime"
# An X display that is not there: neither its socket file nor its abstract socket.
dead=57000
while [ -e "/tmp/.X11-unix/X$dead" ] || grep -q "@/tmp/.X11-unix/X$dead\$" /proc/net/unix; do
  dead=$((dead + 1))
done
cases=(
  "--version|0|=orvandel $version|"
  "-v|0|=orvandel $version|"
  "--help|0|~Usage: orvandel [options] [FOLDER]|"
  "-h|0|~  -v, --version              Displays the version and exits.|"
  "--help|0|~  --try <FOLDER>             Opens FOLDER, then tries its game as F5 does.|"
  "--help|0|~  -geometry +X+Y      Where the main window opens; its size is fixed.|"
  "--help|0|~The windows keep their own look: -style changes nothing.|"
  "-platform offscreen -style Fusion --version|0|=orvandel $version|"
  "--from-menu --version|0|=orvandel $version|"
  "$work/missing|2||=orvandel: cannot open '$work/missing': No such file or directory"
  "$work/plain-file|1||=orvandel: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)"
  "$work/locked|1||=orvandel: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)"
  "$work/unreadable|2||=orvandel: cannot open '$work/unreadable': Permission denied"
  "$work $work|2||=orvandel: one FOLDER at most, not 2. Try 'orvandel --help'."
  "--bogus|2||=orvandel: Unknown option 'bogus'. Try 'orvandel --help'."
  "--try|2||=orvandel: Missing value after '--try'. Try 'orvandel --help'."
  "--try $work/missing|2||=orvandel: cannot open '$work/missing': No such file or directory"
  "--try $work $work|2||=orvandel: one FOLDER at most, not 2. Try 'orvandel --help'."
  "$work|1||=orvandel: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)"
  "DISPLAY=:$dead $work|1||=orvandel: cannot connect to display :$dead"
  "DISPLAY=localhost:$dead.0 $work|1||=orvandel: cannot connect to display localhost:$dead.0"
  "WAYLAND_DISPLAY=none $work|1||=orvandel: cannot connect to display none"
  "WAYLAND_DISPLAY=none DISPLAY=:$dead|1||=orvandel: cannot connect to display none or :$dead"
  "DISPLAY=:$dead -platform offscreen $work|124||"
  "DISPLAY=:$dead QT_QPA_PLATFORM=offscreen $work|124||"
)
matches() {  # matches EXPECTATION FILE
  case $1 in
    '') [ ! -s "$2" ] ;;
    =*) [ "$(cat "$2")" = "${1#=}" ] && [ "$(wc -l <"$2")" -eq 1 ] ;;
    ~*) grep -qxF -- "${1#\~}" "$2" ;;
  esac
}
for row in "${cases[@]}"; do
  IFS='|' read -r args status out err <<<"$row"
  read -ra argv <<<"$args"
  envs=("XDG_RUNTIME_DIR=$work/runtime")
  while [[ ${argv[0]:-} == [A-Z]*=* ]]; do
    envs+=("${argv[0]}")
    argv=("${argv[@]:1}")
  done
  run=(timeout 3 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
    "${envs[@]}" "$program" "${argv[@]}")
  # Root writes and reads anywhere: the denied folders need an ordinary user.
  if [[ ($args == "$work/locked" || $args == "$work/unreadable") && $(id -u) -eq 0 ]]; then
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
  fi
  got=0
  (cd "$work" && "${run[@]}" >"$work/out" 2>"$work/err" </dev/null) || got=$?
  if [ "$got" != "$status" ] || ! matches "$out" "$work/out" || ! matches "$err" "$work/err"; then
    fail "orvandel $args: status $got, stdout: $(cat "$work/out"), stderr: $(cat "$work/err")"
  fi
done

# FOLDER: the program starts in another directory, and "Save Game Config" writes into FOLDER;
# the display comes as Qt's "-display" option, which must pass the command line untouched and
# wins over a DISPLAY that is not there, after a Wayland display that is not there either.
start_x_server "$work" 1024x768x24  # DISPLAY for xdotool; the program gets it as -display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir "$work/saves" "$work/elsewhere" "$work/game"
# Starts the program from another directory on FOLDER and finds its window by the title. The
# environment names a display that is not there: -display is the one Qt must take.
start_program() {  # start_program FOLDER
  (cd "$work/elsewhere" && exec env DISPLAY=":$dead" WAYLAND_DISPLAY=none \
    XDG_RUNTIME_DIR="$work/runtime" "$program" -display "$DISPLAY" "$1" \
    </dev/null >"$work/program.log" 2>&1) &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Orvandel - $1\$" | head -n 1) ||
    true
  [ -n "$window" ] || fail "no window titled with $1 from orvandel FOLDER: $(cat "$work/program.log")"
  [ -z "$window" ] || timeout 10 xdotool windowfocus --sync "$window"
}
stop_program() {
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=''
}

start_program "$work/saves"
if [ -n "$window" ]; then
  # Read whole first: grep -q stops reading at the match, and xprop, cut off, fails the pipe.
  icons=$(xprop -id "$window" _NET_WM_ICON) || true
  grep -q 'Icon (32 x 32)' <<<"$icons" || fail "the window has no icon"
  # The focus starts in "Game Name"; 24 steps along the tab order reach "Save Game Config".
  timeout 10 xdotool type --delay 20 keen.gpe
  # shellcheck disable=SC2046  # one word per key
  timeout 10 xdotool key --delay 20 $(printf 'Tab %.0s' $(seq 24)) space
  for _ in $(seq 100); do [ -f "$work/saves/mapper.txt" ] && break; sleep 0.05; done
  for name in dosbox.conf keen.gpe mapper.txt; do
    cmp "$golden/$name" "$work/saves/$name" || fail "saved $name differs from the golden file"
  done
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "files in the start directory: $(ls "$work/elsewhere")"
fi
stop_program

# An earlier save in FOLDER opens: Ctrl+S writes its three files again, byte for byte.
cp "$golden_full"/* "$work/game/"
touch -d '2000-01-01' "$work/game"/* && touch -d '2000-01-02' "$work/stamp"
start_program "$work/game"
if [ -n "$window" ]; then
  timeout 10 xdotool key ctrl+s
  for _ in $(seq 100); do [ "$work/game/mapper.txt" -nt "$work/stamp" ] && break; sleep 0.05; done
  for name in dosbox.conf keen.gpe mapper.txt; do
    [ "$work/game/$name" -nt "$work/stamp" ] || fail "Ctrl+S did not write $name again"
    cmp "$golden_full/$name" "$work/game/$name" || fail "$name saved again differs from what was opened"
  done
fi
stop_program

# --try FOLDER: the unpacked program opens the save in FOLDER and starts the DOSBox that
# ORVANDEL_DOSBOX names on it, in FOLDER, with C: mounted there.
mkdir "$work/tried-game"
cp "$golden_full"/* "$work/tried-game/" && : >"$work/tried-game/KEEN4E.EXE"
cat >"$work/dosbox-stub" <<EOF
#!/bin/sh
printf '%s\n' "\$(pwd -P)" "\$1" >"$work/tried"
cp "\$2" "$work/tried.conf"
EOF
chmod 755 "$work/dosbox-stub"
(cd "$work/elsewhere" && exec env -u DISPLAY ORVANDEL_DOSBOX="$work/dosbox-stub" "$program" \
  -display "$DISPLAY" --try "$work/tried-game" </dev/null >"$work/program.log" 2>&1) &
program_pid=$!
for _ in $(seq 200); do [ -s "$work/tried.conf" ] && break; sleep 0.05; done
game=$(realpath "$work/tried-game")
if [ "$(cat "$work/tried" 2>/dev/null)" != "$(printf '%s\n-conf' "$game")" ] ||
  ! grep -qxF "mount C \"$game\"" "$work/tried.conf" 2>/dev/null; then
  fail "orvandel --try FOLDER did not start DOSBox on FOLDER: $(cat "$work/program.log")"
fi
stop_program

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "The package passed lintian, the validators, the command line, the save into FOLDER, the open and the try"
