#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up given FOLDER: a save beside a large game's 10,000 files (LEVELn.DAT, 512 bytes
# each) against the same save in a folder of its own, both in memory (/dev/shm), in
# bench/startup.sh's paired rounds on the caller's QT_QPA_PLATFORM.
# Usage: startup-folder.sh PROGRAM SAVE ROUNDS   (SAVE: a folder holding the three files)
set -euo pipefail
program=$(realpath "$1")
save=$(realpath "$2")
rounds=$3
work=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work"' EXIT
mkdir "$work/save-alone" "$work/beside-10000-files"
cp "$save"/* "$work/save-alone/"
cp "$save"/* "$work/beside-10000-files/"
pad=$(printf '%510s' '' | tr ' ' '\220')
for ((i = 0; i < 10000; i++)); do
  printf 'MZ%s' "$pad" >"$work/beside-10000-files/LEVEL$i.DAT"
done
bash "$(dirname "${BASH_SOURCE[0]}")/startup.sh" "$program $work/beside-10000-files" \
  "$program $work/save-alone" "$rounds"
