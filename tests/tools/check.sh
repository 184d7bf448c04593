#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks tools/run in a copy of its files, with stand-ins on PATH that record a build or an
# install being started: without a display it says so in one line, at once, and builds
# nothing; with a platform or display chosen, or for --help and --version, it builds; on a
# bare system it installs what the build and F5 need.
# Usage: check.sh SOURCE_DIR
set -euo pipefail
top=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/bin"
cp "$top/tools/run" "$top/tools/packages.sh" "$work/tree/tools/"
for tool in cmake sudo; do
  printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
done
# apt-get updates, then refuses to install what it was asked for.
printf '#!/bin/sh\necho apt-get "$*" >>"%s/called"\n[ "$*" = "-o DPkg::Lock::Timeout=300 update -qq" ]\n' \
  "$work" >"$work/bin/apt-get"
# Everything is installed, unless NOTHING_INSTALLED is set.
# shellcheck disable=SC2016  # expanded by the stand-in
printf '#!/bin/sh\n[ -n "$NOTHING_INSTALLED" ] || echo "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/"*
no_display="orvandel: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)"

# environment and arguments | what tools/run does: "refuses" (the line, status 1) or "builds"
cases=(
  "|refuses"
  "$work|refuses"
  "DISPLAY=|refuses"
  "-platform offscreen|builds"
  "--platform=offscreen|builds"
  "-display :0|builds"
  "QT_QPA_PLATFORM=offscreen|builds"
  "DISPLAY=:0|builds"
  "WAYLAND_DISPLAY=wayland-0|builds"
  "--help|builds"
  "-v|builds"
)
failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r args expected <<<"$row"
  read -ra argv <<<"$args"
  envs=()
  while [[ ${argv[0]:-} == [A-Z]*=* ]]; do
    envs+=("${argv[0]}")
    argv=("${argv[@]:1}")
  done
  rm -f "$work/called"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "${envs[@]}" \
    bash "$work/tree/tools/run" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null || status=$?
  if [ "$expected" = refuses ]; then
    got=$([ "$status" = 1 ] && [ "$(cat "$work/err")" = "$no_display" ] &&
      [ ! -s "$work/out" ] && [ ! -e "$work/called" ] && echo refuses || echo "status $status")
  else
    got=$(grep -qx cmake "$work/called" 2>/dev/null && echo builds || echo "no build")
  fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: tools/run $args: $got, not $expected; stderr: $(cat "$work/err")" >&2
    failures=$((failures + 1))
  fi
done
# On a system without them, it installs DOSBox with the build's packages: F5 needs it. As root
# apt-get is asked for them; an ordinary user without sudo is told them.
rm -f "$work/called"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" NOTHING_INSTALLED=1 DISPLAY=:0 \
  bash "$work/tree/tools/run" >"$work/out" 2>"$work/err" </dev/null || true
asked=$(grep "install" "$work/called" "$work/err" 2>/dev/null || true)
for package in dosbox qt6-base-dev dpkg-dev; do
  if ! grep -qw -- "$package" <<<"$asked"; then
    echo "FAIL: tools/run on a bare system does not install $package: $asked" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "tools/run refused without a display and built otherwise, in ${#cases[@]} cases"
