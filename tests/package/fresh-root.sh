#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package route on a fresh Debian 12 with the README's commands alone: the indented lines of
# its "Install" section, run as root (so without sudo) in a minimal root made by debootstrap
# and entered with unshare and chroot. Slow (it downloads Qt and a compiler), so not part of
# tools/test. Run as root; ROOT is made when it does not exist, and left behind.
# Usage: fresh-root.sh ROOT
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
root=$(realpath -m "$1")
[ -d "$root" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
rm -rf "$root/src" && mkdir -p "$root/src"
(cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -C "$root/src" -xf -
awk '/^## Install/ { on = 1; next } /^## |^Then start/ { on = 0 } on && /^    / { sub(/^    /, ""); print }' \
  "$top/README.md" | sed 's/^sudo //; s/apt-get install /apt-get install -y /; s/apt install /apt install -y /' \
  >"$root/src/readme-commands.sh"
echo "The README's commands (apt answered with yes):"
cat "$root/src/readme-commands.sh"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# shellcheck disable=SC2016  # expanded inside the root
unshare --mount --fork bash -c '
  set -e
  mount -t proc proc "$0/proc"
  mount --rbind /dev "$0/dev"
  chroot "$0" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive bash -ec "
    cd /src
    apt-get update -qq
    bash -ex readme-commands.sh
    echo Depends: \$(dpkg-deb -f build-package/orvandel_*.deb Depends)
    orvandel --version
  "
' "$root"
