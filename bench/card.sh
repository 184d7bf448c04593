#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copying a game folder of 300 files, 50 MB, to a card root in memory (tmpfs) and on the disk:
# the copy with and without its read-back against cp -r followed by sync -f of the card's file
# system, the floor. Medians of RUNS runs, each onto an emptied card. An earlier build of the
# copy, given as EARLIER_PROGRAM, runs in the same rounds, for before and after in one run.
# Usage: card.sh CARD_COPY_PROGRAM GOLDEN_SAVE_FOLDER [RUNS [EARLIER_PROGRAM]]
set -euo pipefail
program=$1 golden=$2 runs=${3:-7}
programs=("$program")
[[ -n ${4:-} ]] && programs=("$4" "$program")
work=$(mktemp -d)
cards=()
trap 'rm -rf "$work" "${cards[@]}"' EXIT
save=$work/save
mkdir -p "$save/DATA"
cp "$golden"/* "$save/"
for i in $(seq 1 297); do
  head -c 176000 /dev/urandom >"$save/DATA/FILE$i.DAT"
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { # command... : its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

copy_floor() { cp -r "$save" "$card/game" && sync -f "$card"; }
read_copied() { cat "$card"/*/*/*/DATA/*.DAT; }

printf '| Card | Copy | cp -r + sync -f | copy, no read-back | ratio | copy, read back | ratio | one read of the copied bytes |\n'
for under in /dev/shm "${ORVANDEL_DISK_DIR:-$PWD}"; do
  card=$(mktemp -d -p "$under")
  cards+=("$card")
  floor=() reads=()
  declare -A plain=() verified=()
  for _ in $(seq "$runs"); do
    rm -rf "${card:?}"/*
    floor+=("$(seconds copy_floor)")
    for p in "${!programs[@]}"; do
      rm -rf "${card:?}"/*
      plain[$p]+=" $("${programs[$p]}" "$save" "$card" no-verify)"
      rm -rf "${card:?}"/*
      verified[$p]+=" $("${programs[$p]}" "$save" "$card" verify)"
    done
    # What the read-back may cost: one read of the bytes, from the card past the cache.
    for f in "$card"/*/*/*/DATA/*.DAT; do dd if="$f" iflag=nocache count=0 status=none; done
    reads+=("$(seconds read_copied)")
  done
  f=$(printf '%s\n' "${floor[@]}" | median)
  r=$(printf '%s\n' "${reads[@]}" | median)
  for p in "${!programs[@]}"; do
    pm=$(xargs -n1 <<<"${plain[$p]}" | median)
    vm=$(xargs -n1 <<<"${verified[$p]}" | median)
    printf '| %s | %s | %.1f ms | %.1f ms | %.2fx | %.1f ms | %.2fx | %.1f ms |\n' "$under" \
      "${programs[$p]}" "$(echo "$f * 1000" | bc)" "$(echo "$pm * 1000" | bc)" \
      "$(echo "$pm / $f" | bc -l)" "$(echo "$vm * 1000" | bc)" "$(echo "$vm / $f" | bc -l)" \
      "$(echo "$r * 1000" | bc)"
  done
  unset plain verified
done
