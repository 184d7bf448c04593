#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --check-card of a card holding 200 games of 300 files each (60,000 files) against
# find CARD -type f over the same card, the floor: in memory (tmpfs), on this disk and on a FAT
# image through fusefat. Medians of RUNS runs, from the cache: the machine is shared, and
# dropping its caches would time the others' work too.
# Usage: check-card.sh ORVANDEL_PROGRAM GOLDEN_SAVE_FOLDER [RUNS]
set -euo pipefail
program=$1 golden=$2 runs=${3:-5}
games=${ORVANDEL_CARD_GAMES:-200} files=${ORVANDEL_GAME_FILES:-300}
work=$(mktemp -d)
fuse_pid=''
cleanup() {
  if [ -n "$fuse_pid" ]; then
    fusermount -u -z "$work/fat" 2>/dev/null || true
    kill "$fuse_pid" 2>/dev/null || true
  fi
  rm -rf "$work" "${cards[@]}"
}
cards=()
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { # command... : its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The games as copies leave them: the three files, the program and files in a DATA folder.
fill() { # card
  local card=$1 g game
  for g in $(seq 1 "$games"); do
    game=$card/dosbox/games/game$g
    mkdir -p "$game/DATA"
    sed "s|games/keen|games/game$g|" "$golden/dosbox.conf" >"$game/dosbox.conf"
    sed "s|games/keen|games/game$g|" "$golden/keen.gpe" >"$game/game$g.gpe"
    cp "$golden/mapper.txt" "$game/"
    echo 'MZ keen' >"$game/KEEN4E.EXE"
    (cd "$game/DATA" && for i in $(seq 5 "$files"); do echo "level $i" >"LEVEL$i.DAT"; done)
  done
  echo 'an emulator' >"$card/dosbox/dosbox"
}

measure() { # card label
  local card=$1 label=$2 floor=() check=()
  for _ in $(seq "$runs"); do
    floor+=("$(seconds find "$card" -type f)")
    check+=("$(seconds "$program" --check-card "$card")")
  done
  local f c
  f=$(printf '%s\n' "${floor[@]}" | median)
  c=$(printf '%s\n' "${check[@]}" | median)
  printf '| %s | %s | %.1f ms | %.1f ms | %.2fx |\n' "$label" \
    "$(find "$card" -type f | wc -l) files" "$(echo "$f * 1000" | bc)" \
    "$(echo "$c * 1000" | bc)" "$(echo "$c / $f" | bc -l)"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '| Card | Holds | find -type f | --check-card | ratio |\n|---|---|---|---|---|\n'
for under in /dev/shm "${ORVANDEL_DISK_DIR:-$PWD}"; do
  card=$(mktemp -d -p "$under")
  cards+=("$card")
  fill "$card"
  measure "$card" "$(df --output=fstype "$card" | tail -1) ($under)"
done
if command -v fusefat >/dev/null && command -v mcopy >/dev/null && [ -w /dev/fuse ]; then
  # Filled by mtools: writing 60,000 files through fusefat takes many minutes.
  mkdir -p "$work/fat" "$work/tree"
  fill "$work/tree"
  mkfs.vfat -F 32 -C "$work/card.img" $((600 * 1024)) >/dev/null
  mcopy -s -i "$work/card.img" "$work/tree/dosbox" ::
  rm -rf "$work/tree"
  fusefat -f -s -o ro "$work/card.img" "$work/fat" >"$work/fusefat.log" 2>&1 &
  fuse_pid=$!
  for _ in $(seq 200); do mountpoint -q "$work/fat" && break; sleep 0.05; done
  measure "$work/fat" "FAT through fusefat"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
