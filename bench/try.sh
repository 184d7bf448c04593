#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Trying a game, from the start of a try (checks, the three files written whole into a new
# private folder, the watcher and DOSBox forked) to DOSBox's window mapped on a virtual X
# server, beside the floor: the same DOSBox started directly with -conf on the same three
# files. RUNS paired rounds, each running both once, the first of them taking turns; the ratio
# is the median of the rounds' ratios, with its quartiles, since a shared machine's load moves
# both sides of a round alike. The game's batch file exits at once. The try's folder goes where
# the caller's TMPDIR, XDG_RUNTIME_DIR or /tmp say.
# TRY_RESIDENT_MB makes the try start from a program that holds that much memory, as the
# window's program does.
# Usage: try.sh TRY_START WAIT_MAPPED RUNS
set -euo pipefail
# shellcheck source=tests/support/x-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/x-server.sh"
try_start=$(realpath "$1") wait_mapped=$(realpath "$2") runs=$3
root=${TMPDIR:-${XDG_RUNTIME_DIR:-/tmp}}
work=$(mktemp -d -p /tmp)
x_server_pid=''
cleanup() {
  [ -z "$x_server_pid" ] || kill "$x_server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server "$work" 1024x768x24
export HOME=$work/home SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$work/save" "$work/floor"
printf '@echo off\r\nexit\r\n' >"$work/save/RUN.BAT"
"$try_start" write "$work/save" "$work/floor"

measure() {  # prints the microseconds from the start to the window mapped
  local start watcher
  "$wait_mapped" >"$work/mapped" &
  watcher=$!
  until grep -qs ready "$work/mapped"; do sleep 0.01; done
  start=$("$@" | head -n 1)
  wait "$watcher"
  echo $((($(tail -n 1 "$work/mapped") - start) / 1000))
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

measure "$try_start" direct "$work/save" "$work/floor" >/dev/null  # warm caches
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    t=$(measure "$try_start" try "$work/save")
    d=$(measure "$try_start" direct "$work/save" "$work/floor")
  else
    d=$(measure "$try_start" direct "$work/save" "$work/floor")
    t=$(measure "$try_start" try "$work/save")
  fi
  echo "$t" >>"$work/try"
  echo "$d" >>"$work/direct"
  awk -v t="$t" -v d="$d" 'BEGIN { printf "%.4f\n", t / d }' >>"$work/ratio"
done
[ -z "$(find "$root" -maxdepth 1 -name 'orvandel-try-*' -newer "$work/display")" ] ||
  echo "warning: try folders were left behind" >&2
try=$(median <"$work/try") direct=$(median <"$work/direct")
quartiles=$(sort -n "$work/ratio" | awk '{v[NR]=$1} END {
  printf "%.3f %.3f %.3f", v[int((NR+3)/4)], (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2,
    v[int((3*NR+3)/4)] }')
read -r q1 ratio q3 <<<"$quartiles"
awk -v runs="$runs" -v try="$try" -v direct="$direct" -v root="$root ($(stat -f -c %T "$root"))" \
  -v ratio="$ratio" -v q1="$q1" -v q3="$q3" 'BEGIN {
  printf "Trying a game on Xvfb, start to DOSBox window mapped, over %d paired rounds\n", runs
  printf "  the try folder below %s\n", root
  printf "  %-22s %10.1f ms (median)\n  %-22s %10.1f ms (median)\n", "try", try / 1000,
    "dosbox -conf (floor)", direct / 1000
  printf "  %-22s %11.3fx (median of the rounds; quartiles %.3fx to %.3fx)\n", "ratio", ratio, q1, q3
}'
