#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, from exec until the first screen is painted on the mapped window and the event
# loop idle (each program prints the clock then), of the first program beside the others:
# tools/bench gives the main window's first page as stock widgets, a window of the same size
# with one label (the floor for a window that shows text) and an empty one; an earlier build of
# the program compares before and after. Measured in ROUNDS paired rounds: each round runs
# every program once, the order turned by one each round, so that a wave of load on the shared
# machine meets all of them alike. Each ratio is the median of the per-round ratios, with the
# quartiles of those ratios beside it; then the instructions to the first screen under
# callgrind, one run each, which do not wander with the machine. The platform is the caller's
# QT_QPA_PLATFORM. A program given with arguments ("PROGRAM ARGUMENT...", one operand, the words
# apart by spaces) is named by its last argument's file name.
# Usage: startup.sh PROGRAM OTHER_PROGRAM... ROUNDS
set -euo pipefail
programs=() names=()
while [ $# -gt 1 ]; do
  read -r -a words <<<"$1"
  words[0]=$(realpath "${words[0]}")
  programs+=("${words[*]}")
  names+=("$(basename "${words[-1]}")")
  shift
done
rounds=$1
count=${#programs[@]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program saves nothing at start, but keep the caller's directory clean

measure() {  # prints "microseconds-to-screen microseconds-whole kilobytes" for one run
  local start end shown tries
  # Qt 6.4's Wayland platform now and then hangs in its exit, waiting for its event thread: such
  # a run is killed and run again.
  for tries in 1 2 3; do
    start=$(date +%s%N)
    # shellcheck disable=SC2086 # a program's words, split as given
    if shown=$(timeout -s KILL 5 /usr/bin/time -o "$work/rss" -f %M $1 2>/dev/null) &&
      [ -n "$shown" ]; then
      end=$(date +%s%N)
      echo "$(((shown - start) / 1000)) $(((end - start) / 1000)) $(tail -n 1 "$work/rss")"
      return
    fi
    echo "startup.sh: $1 did not end (try $tries); running it again" >&2
  done
  return 1
}

# shellcheck disable=SC2086
for p in "${programs[@]}"; do $p >/dev/null 2>&1; done  # warm caches
# One line a round: the three figures of each program, in the programs' order.
for ((round = 0; round < rounds; round++)); do
  declare -a figures=()
  for ((k = 0; k < count; k++)); do
    n=$(((round + k) % count))
    figures[n]=$(measure "${programs[$n]}")
  done
  echo "${figures[*]}" >>"$work/rounds"
done

instructions=()
if command -v valgrind >/dev/null; then
  for p in "${programs[@]}"; do
    rm -f "$work"/callgrind.out.*
    # The part up to the quit the first screen asks for is written as its own dump.
    # The dump is written before the exit, so a run killed in a hung exit (Wayland, under
    # valgrind, hangs there more often than not) still counts.
    # shellcheck disable=SC2086
    timeout -s KILL 120 valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out.%p" \
      --dump-before='QCoreApplication::quit*' $p >/dev/null 2>&1 || true
    count=$(awk '/^(summary|totals):/ {print $2; exit}' "$work"/callgrind.out.*.1 2>/dev/null || true)
    instructions+=("${count:-0}")
  done
fi

awk -v rounds="$rounds" -v platform="${QT_QPA_PLATFORM:-default}" -v names="${names[*]}" \
  -v instructions="${instructions[*]}" '
function sorted(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
}
function quantile(a, n, q,   at, low) {  # of a sorted array, linear between neighbours
  at = 1 + (n - 1) * q; low = int(at)
  return (low >= n) ? a[n] : a[low] + (at - low) * (a[low + 1] - a[low])
}
{ for (i = 1; i <= NF; i++) v[NR, i] = $i }
END {
  count = split(names, name, " "); have = split(instructions, ins, " ")
  printf "Start-up on %s, %d rounds (each program once a round, the order turned each round)\n", platform, rounds
  printf "  %-18s %11s %11s %12s %16s\n", "", "to screen", "whole run", "peak RSS", "instructions"
  for (p = 1; p <= count; p++) {
    for (f = 1; f <= 3; f++) { for (r = 1; r <= NR; r++) a[r] = v[r, 3 * (p - 1) + f]; sorted(a, NR); m[p, f] = quantile(a, NR, .5) }
    printf "  %-18s %8.1f ms %8.1f ms %8d KiB %14s\n", name[p], m[p, 1] / 1000, m[p, 2] / 1000, m[p, 3],
      (p <= have && ins[p] > 0) ? sprintf("%.2f M", ins[p] / 1e6) : "-"
  }
  printf "  %s over each: the median of the per-round ratios [their quartiles]\n", name[1]
  printf "  %-18s %-22s %-22s %-22s %s\n", "", "to screen", "whole run", "peak RSS", "instructions"
  for (p = 2; p <= count; p++) {
    line = sprintf("  %-18s", name[p])
    for (f = 1; f <= 3; f++) {
      for (r = 1; r <= NR; r++) a[r] = v[r, f] / v[r, 3 * (p - 1) + f]
      sorted(a, NR)
      line = line sprintf(" %-22s", sprintf("%.3fx [%.3f-%.3f]", quantile(a, NR, .5), quantile(a, NR, .25), quantile(a, NR, .75)))
    }
    if (p <= have && ins[1] > 0 && ins[p] > 0) line = line sprintf(" %.3fx", ins[1] / ins[p])
    print line
  }
}' "$work/rounds"
