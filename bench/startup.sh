#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, from exec until the first screen is painted on the mapped window and the event
# loop idle (each program prints the clock then), beside two plain Qt programs: a window of the
# same size with one label, the floor for a window that shows text, and an empty one. Median
# wall time to the first screen, of the whole run (with the exit) and peak RSS over RUNS runs
# each, taken in turns so that all see the same machine. The platform is the caller's
# QT_QPA_PLATFORM.
# Usage: startup.sh PROGRAM LABEL_PROGRAM BARE_PROGRAM RUNS
set -euo pipefail
programs=("$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")") runs=$4
names=(orvandel label-window bare-window)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program saves nothing at start, but keep the caller's directory clean

measure() {  # prints "microseconds-to-screen microseconds-whole kilobytes" for one run
  local start end shown
  start=$(date +%s%N)
  shown=$(/usr/bin/time -o "$work/rss" -f %M "$1" 2>/dev/null)
  end=$(date +%s%N)
  echo "$(((shown - start) / 1000)) $(((end - start) / 1000)) $(tail -n 1 "$work/rss")"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

for p in "${programs[@]}"; do "$p" >/dev/null 2>&1; done  # warm caches
for ((i = 0; i < runs; i++)); do
  for n in 0 1 2; do measure "${programs[$n]}" >>"$work/$n"; done
done

figures=()
for n in 0 1 2; do
  for f in 1 2 3; do figures+=("$(cut -d' ' -f$f "$work/$n" | median)"); done
done
awk -v runs="$runs" -v platform="${QT_QPA_PLATFORM:-default}" -v names="${names[*]}" \
  -v figures="${figures[*]}" 'BEGIN {
  split(names, name, " "); split(figures, f, " ")
  printf "Start-up on %s over %d runs each (median)\n", platform, runs
  printf "  %-14s %13s %13s %14s\n", "", "to screen", "whole run", "peak RSS"
  for (i = 0; i < 3; ++i)
    printf "  %-14s %10.1f ms %10.1f ms %10d KiB\n", name[i + 1], f[3 * i + 1] / 1000,
      f[3 * i + 2] / 1000, f[3 * i + 3]
  for (i = 1; i < 3; ++i)
    printf "  %-14s %12.2fx %12.2fx %13.2fx\n", "ratio to " (i == 1 ? "label" : "empty"),
      f[1] / f[3 * i + 1], f[2] / f[3 * i + 2], f[3] / f[3 * i + 3]
}'
