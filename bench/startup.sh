#!/usr/bin/env bash
# Start-up of the whole process, from exec until the first screen is shown and the event loop
# idle, beside two plain Qt programs: one window of the same size with one label (the floor
# for a window that shows text) and one empty window. Median wall time and peak RSS over RUNS
# runs each, taken in turns so that all see the same machine. The platform is the caller's
# QT_QPA_PLATFORM.
# Usage: startup.sh PROGRAM LABEL_PROGRAM BARE_PROGRAM RUNS
set -euo pipefail
programs=("$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")") runs=$4
names=(orvandel label-window bare-window)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program saves nothing at start, but keep the caller's directory clean

measure() {  # prints "microseconds kilobytes" for one run
  local start end rss
  start=$(date +%s%N)
  rss=$(/usr/bin/time -f %M "$1" 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $rss"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

for p in "${programs[@]}"; do "$p" >/dev/null 2>&1; done  # warm caches
for ((i = 0; i < runs; i++)); do
  for n in 0 1 2; do measure "${programs[$n]}" >>"$work/$n"; done
done

figures=()
for n in 0 1 2; do
  figures+=("$(cut -d' ' -f1 "$work/$n" | median)" "$(cut -d' ' -f2 "$work/$n" | median)")
done
awk -v runs="$runs" -v platform="${QT_QPA_PLATFORM:-default}" -v names="${names[*]}" \
  -v figures="${figures[*]}" 'BEGIN {
  split(names, name, " "); split(figures, f, " ")
  printf "Start-up on %s over %d runs each (median)\n", platform, runs
  for (i = 1; i <= 3; ++i)
    printf "  %-14s %8.1f ms %8d KiB peak RSS\n", name[i], f[2 * i - 1] / 1000, f[2 * i]
  printf "  %-14s %8.2fx    %8.2fx\n", "ratio to label", f[1] / f[3], f[2] / f[4]
  printf "  %-14s %8.2fx    %8.2fx\n", "ratio to empty", f[1] / f[5], f[2] / f[6]
}'
