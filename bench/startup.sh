#!/usr/bin/env bash
# Start-up of the whole process, from exec until the first screen is up and the event loop
# idle, beside a bare Qt program with one empty window: median wall time and peak RSS over
# RUNS runs each, taken in turns so that both see the same machine.
# Usage: startup.sh PROGRAM BARE_PROGRAM RUNS
set -euo pipefail
program=$(realpath "$1") bare=$(realpath "$2") runs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the program saves nothing at start, but keep the caller's directory clean

measure() {  # prints "milliseconds kilobytes" for one run
  local start end rss
  start=$(date +%s%N)
  rss=$(/usr/bin/time -f %M "$1" 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $rss"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

for program_path in "$program" "$bare"; do "$program_path" >/dev/null 2>&1; done  # warm caches
: >"$work/program" && : >"$work/bare"
for ((i = 0; i < runs; i++)); do
  measure "$program" >>"$work/program"
  measure "$bare" >>"$work/bare"
done

p_us=$(cut -d' ' -f1 "$work/program" | median)
b_us=$(cut -d' ' -f1 "$work/bare" | median)
p_kb=$(cut -d' ' -f2 "$work/program" | median)
b_kb=$(cut -d' ' -f2 "$work/bare" | median)
awk -v runs="$runs" -v pu="$p_us" -v bu="$b_us" -v pk="$p_kb" -v bk="$b_kb" 'BEGIN {
  printf "Start-up over %d runs each (median)\n", runs
  printf "  %-12s %8.1f ms %8d KiB peak RSS\n", "orvandel", pu / 1000, pk
  printf "  %-12s %8.1f ms %8d KiB peak RSS\n", "bare-window", bu / 1000, bk
  printf "  %-12s %8.2fx    %8.2fx\n", "ratio", pu / bu, pk / bk
}'
