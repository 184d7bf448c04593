#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copying a game folder to a card root: the copy with and without its read-back against cp -r
# followed by sync -f of the card's file system, the floor. Medians of RUNS paired rounds, each
# onto an emptied card; the load average before and after each row's rounds. An earlier build
# of the copy, given as EARLIER_PROGRAM, runs in the same rounds, for before and after in one run.
# The games (ORVANDEL_CARD_SHAPES, default all three):
#   small  300 files, 50 MB: 297 of 176 000 bytes; onto tmpfs and the disk
#   real   600 files, 59 MB as a real game is made: one of 20 MB, four of 5 MB, five empty and
#          587 of 1 to 60 kB; onto the disk and a FAT image through fusefat
#   large  600 files, 302 MB: twenty of 5, 10, 15 and 20 MB, two empty and 575 of 1 to 170 kB;
#          onto the disk and a FAT image through fusefat
# The disk is ORVANDEL_DISK_DIR (default: the current directory), which also holds the images.
# ORVANDEL_CARD_KINDS (tmpfs, disk, fat) narrows the cards; fusefat is slow (a copy of the real
# game takes a minute or two), so it makes ORVANDEL_CARD_FAT_RUNS rounds (default 1).
# Usage: card.sh CARD_COPY_PROGRAM GOLDEN_SAVE_FOLDER [RUNS [EARLIER_PROGRAM]]
set -euo pipefail
program=$1 golden=$2 runs=${3:-7}
programs=("$program")
[[ -n ${4:-} ]] && programs=("$4" "$program")
disk=${ORVANDEL_DISK_DIR:-$PWD}
work=$(mktemp -d)
cards=() mounted=()
cleanup() {
  for m in "${mounted[@]}"; do fusermount -u -z "$m" 2>/dev/null || true; done
  rm -rf "$work" "${cards[@]}"
}
trap cleanup EXIT

# make_game SHAPE FOLDER
make_game() {
  local save=$2 i
  mkdir -p "$save/DATA"
  cp "$golden"/* "$save/"
  case $1 in
  small)
    for i in $(seq 1 297); do head -c 176000 /dev/urandom >"$save/DATA/FILE$i.DAT"; done
    ;;
  real)
    head -c 20000000 /dev/urandom >"$save/MAPS.WAD"
    for i in 1 2 3 4; do head -c 5000000 /dev/urandom >"$save/DATA/SOUND$i.PAK"; done
    for i in 1 2 3 4 5; do : >"$save/DATA/EMPTY$i.SAV"; done
    for i in $(seq 1 587); do
      head -c $((1000 + i * 7919 % 59000)) /dev/urandom >"$save/DATA/FILE$i.DAT"
    done
    ;;
  large)
    for i in $(seq 1 20); do
      head -c $((5000000 * (1 + i % 4))) /dev/urandom >"$save/DATA/LARGE$i.PAK"
    done
    for i in 1 2; do : >"$save/DATA/EMPTY$i.SAV"; done
    for i in $(seq 1 575); do
      head -c $((1000 + i * 7919 % 169000)) /dev/urandom >"$save/DATA/FILE$i.DAT"
    done
    ;;
  esac
}

# card_on KIND MEGABYTES: a fresh card root of that kind, its path in $card
card_on() {
  case $1 in
  tmpfs) card=$(mktemp -d -p /dev/shm) ;;
  disk) card=$(mktemp -d -p "$disk") ;;
  fat)
    local dir
    dir=$(mktemp -d -p "$disk")
    cards+=("$dir")
    mkfs.vfat -F 32 -C "$dir/card.img" $(($2 * 1024)) >/dev/null
    card=$dir/card
    mkdir "$card"
    fusefat -o rw+ "$dir/card.img" "$card" >/dev/null
    mounted+=("$card")
    ;;
  esac
  cards+=("$card")
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { # command... : its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
load() { cut -d' ' -f1 /proc/loadavg; }

copy_floor() { cp -r "$save" "$card/game" && sync -f "$card"; }
read_copied() { find "$card" -type f -exec cat {} + >/dev/null; }

printf '| Game | Card | Copy | cp -r + sync -f | copy, no read-back | ratio | copy, read back | ratio | one read of the copied bytes | load |\n'
for shape in ${ORVANDEL_CARD_SHAPES:-small real large}; do
  save=$work/$shape
  make_game "$shape" "$save"
  megabytes=$(du -sm "$save" | cut -f1)
  case $shape in
  small) kinds=(tmpfs disk) ;;
  *) kinds=(disk fat) ;;
  esac
  for kind in "${kinds[@]}"; do
    [[ " ${ORVANDEL_CARD_KINDS:-${kinds[*]}} " == *" $kind "* ]] || continue
    rounds=$runs
    [[ $kind == fat ]] && rounds=${ORVANDEL_CARD_FAT_RUNS:-1}
    card_on "$kind" $((megabytes * 3 / 2 + 64))
    floor=() reads=()
    declare -A plain=() verified=()
    before=$(load)
    for _ in $(seq "$rounds"); do
      rm -rf "${card:?}"/*
      floor+=("$(seconds copy_floor)")
      for p in "${!programs[@]}"; do
        rm -rf "${card:?}"/*
        plain[$p]+=" $("${programs[$p]}" "$save" "$card" no-verify)"
        rm -rf "${card:?}"/*
        verified[$p]+=" $("${programs[$p]}" "$save" "$card" verify)"
      done
      # What the read-back may cost: one read of the bytes, from the card past the cache.
      find "$card" -type f -exec dd if={} iflag=nocache count=0 status=none \;
      reads+=("$(seconds read_copied)")
    done
    f=$(printf '%s\n' "${floor[@]}" | median)
    r=$(printf '%s\n' "${reads[@]}" | median)
    for p in "${!programs[@]}"; do
      pm=$(xargs -n1 <<<"${plain[$p]}" | median)
      vm=$(xargs -n1 <<<"${verified[$p]}" | median)
      printf '| %s (%s MB) | %s | %s | %.1f ms | %.1f ms | %.2fx | %.1f ms | %.2fx | %.1f ms | %s–%s |\n' \
        "$shape" "$megabytes" "$kind" "${programs[$p]}" "$(echo "$f * 1000" | bc)" \
        "$(echo "$pm * 1000" | bc)" "$(echo "$pm / $f" | bc -l)" "$(echo "$vm * 1000" | bc)" \
        "$(echo "$vm / $f" | bc -l)" "$(echo "$r * 1000" | bc)" "$before" "$(load)"
    done
    unset plain verified
    if [[ $kind == fat ]]; then fusermount -u "$card"; fi
  done
  rm -rf "$save"
done
