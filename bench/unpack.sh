#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacking a game's zip of 600 files, 300 MB (400 MB unpacked), in memory (tmpfs) and on the disk:
# orvandel --unpack against bsdtar -xf followed by sync -f of the folder's file system, the
# floor. Medians of RUNS runs, each into a new folder.
# Usage: unpack.sh ORVANDEL_PROGRAM [RUNS]
set -euo pipefail
program=$1 runs=${2:-5}
work=$(mktemp -d)
places=()
trap 'rm -rf "$work" "${places[@]}"' EXIT
mkdir -p "$work/game/DATA"
# Game data compresses about as text does: random bytes written in base64.
for i in $(seq 1 600); do
  head -c 495000 /dev/urandom | base64 -w 0 >"$work/game/DATA/FILE$i.DAT"
done
(cd "$work" && bsdtar --format zip -cf game.zip game)
rm -rf "$work/game"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { # command... : its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
floor() { mkdir "$1" && bsdtar -xf "$work/game.zip" -C "$1" && sync -f "$1"; }
ours() { "$program" --unpack "$work/game.zip" "$1"; }

printf 'zip: %s bytes\n\n' "$(stat -c %s "$work/game.zip")"
printf '| Where | bsdtar -xf + sync -f | orvandel --unpack | ratio |\n|---|---|---|---|\n'
for under in /dev/shm "${ORVANDEL_DISK_DIR:-$PWD}"; do
  place=$(mktemp -d -p "$under")
  places+=("$place")
  f=() o=()
  for run in $(seq "$runs"); do
    f+=("$(seconds floor "$place/floor$run")")
    rm -rf "${place:?}/floor$run"
    o+=("$(seconds ours "$place/ours$run")")
    rm -rf "${place:?}/ours$run"
  done
  fm=$(printf '%s\n' "${f[@]}" | median)
  om=$(printf '%s\n' "${o[@]}" | median)
  printf '| %s | %.0f ms | %.0f ms | %.2fx |\n' "$under" "$(echo "$fm * 1000" | bc)" \
    "$(echo "$om * 1000" | bc)" "$(echo "$om / $fm" | bc -l)"
done
