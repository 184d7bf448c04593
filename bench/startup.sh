#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, from exec until the first screen is painted on the mapped window and the event
# loop idle (each program prints the clock then), of the first program beside the others:
# tools/bench gives the main window's first page as stock widgets, a window of the same size
# with one label (the floor for a window that shows text) and an empty one; an earlier build of
# the program compares before and after. Beside them runs a byte-identical copy of the first
# program, the control: the first program over its copy should come out at 1.000x, and how far
# it does not is the bias and noise left in every other figure. Measured in ROUNDS paired
# rounds: each round runs every program once, in an order shuffled afresh each round (seeded by
# STARTUP_SEED, 1 unless given), so that no program always runs right after the same other one
# and a wave of load on the shared machine meets all of them alike; the predecessor of each run
# is recorded (in STARTUP_RUNS, where given: one line a run) and counted in the report. Each
# ratio is the median of the per-round ratios, with the quartiles of those ratios beside it;
# then the instructions to the first screen under callgrind, one run each, which do not wander
# with the machine (STARTUP_INSTRUCTIONS=0 leaves them out). The platform is the caller's QT_QPA_PLATFORM. A program given with
# arguments ("PROGRAM ARGUMENT...", one operand, the words apart by spaces) is named by its
# last argument's file name.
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
work=$(mktemp -d)
# The control: the first program copied beside itself, so that it finds what it finds there.
read -r -a words <<<"${programs[0]}"
copy="$(dirname "${words[0]}")/.$(basename "${words[0]}").copy-$$"
cp -p "${words[0]}" "$copy"
trap 'rm -rf "$work" "$copy"' EXIT
words[0]=$copy
programs+=("${words[*]}")
names+=("${names[0]}(copy)")
count=${#programs[@]}
cd "$work"  # the program saves nothing at start, but keep the caller's directory clean
RANDOM=${STARTUP_SEED:-1}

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
# One line a round: the three figures of each program, in the programs' order; one line a run
# in "runs": round, place in the round, program, the program run just before it.
previous=$((count - 1))  # the warm-up's last
for ((round = 0; round < rounds; round++)); do
  declare -a figures=() order=()
  for ((k = 0; k < count; k++)); do order[k]=$k; done
  for ((k = count - 1; k > 0; k--)); do  # Fisher-Yates
    j=$((RANDOM % (k + 1)))
    t=${order[k]} order[k]=${order[j]} order[j]=$t
  done
  for ((k = 0; k < count; k++)); do
    n=${order[k]}
    figures[n]=$(measure "${programs[$n]}")
    echo "$round $k ${names[n]} ${names[previous]}" >>"$work/runs"
    previous=$n
  done
  echo "${figures[*]}" >>"$work/rounds"
done
[ -z "${STARTUP_RUNS:-}" ] || cp "$work/runs" "$STARTUP_RUNS"

instructions=()
if [ "${STARTUP_INSTRUCTIONS:-1}" != 0 ] && command -v valgrind >/dev/null; then
  for p in "${programs[@]:0:count-1}"; do  # the copy's would be the first's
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
  -v instructions="${instructions[*]}" -v seed="${STARTUP_SEED:-1}" '
function sorted(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
}
function quantile(a, n, q,   at, low) {  # of a sorted array, linear between neighbours
  at = 1 + (n - 1) * q; low = int(at)
  return (low >= n) ? a[n] : a[low] + (at - low) * (a[low + 1] - a[low])
}
function ratios(p,   line, f, r) {  # the first program over program p, each figure
  line = sprintf("  %-24s", name[p])
  for (f = 1; f <= 3; f++) {
    for (r = 1; r <= rows; r++) a[r] = v[r, f] / v[r, 3 * (p - 1) + f]
    sorted(a, rows)
    line = line sprintf(" %-22s", sprintf("%.3fx [%.3f-%.3f]", quantile(a, rows, .5), quantile(a, rows, .25), quantile(a, rows, .75)))
  }
  if (p <= have && ins[1] > 0 && ins[p] > 0) line = line sprintf(" %.3fx", ins[1] / ins[p])
  return line
}
FILENAME ~ /rounds$/ { rows++; for (i = 1; i <= NF; i++) v[rows, i] = $i; next }
{ after[$3, $4]++ }  # runs: round, place, program, predecessor
END {
  count = split(names, name, " "); have = split(instructions, ins, " ")
  printf "Start-up on %s, %d rounds (each program once a round, the order shuffled each round, seed %s)\n", platform, rounds, seed
  printf "  %-24s %11s %11s %12s %16s\n", "", "to screen", "whole run", "peak RSS", "instructions"
  for (p = 1; p <= count; p++) {
    for (f = 1; f <= 3; f++) { for (r = 1; r <= rows; r++) a[r] = v[r, 3 * (p - 1) + f]; sorted(a, rows); m[p, f] = quantile(a, rows, .5) }
    printf "  %-24s %8.1f ms %8.1f ms %8d KiB %14s\n", name[p], m[p, 1] / 1000, m[p, 2] / 1000, m[p, 3],
      (p <= have && ins[p] > 0) ? sprintf("%.2f M", ins[p] / 1e6) : "-"
  }
  printf "  %s over each: the median of the per-round ratios [their quartiles]; the control, over\n", name[1]
  printf "  its own copy, first: how far it is from 1.000x is the bias and noise in every figure\n"
  printf "  %-24s %-22s %-22s %-22s %s\n", "", "to screen", "whole run", "peak RSS", "instructions"
  print ratios(count) "  (control)"
  for (p = 2; p < count; p++) print ratios(p)
  printf "  runs of each program (row) right after each other (column, by its number)\n  %-27s", ""
  for (q = 1; q <= count; q++) printf " %5d", q
  printf "\n"
  for (p = 1; p <= count; p++) {
    printf "  %d %-24s", p, name[p]
    for (q = 1; q <= count; q++) printf " %5d", after[name[p], name[q]]
    printf "\n"
  }
}' "$work/rounds" "$work/runs"
