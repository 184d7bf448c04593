#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the command with the folder of Wine's fonts empty, as on a system without the package
# that ships them: an empty file system mounted over it in a private mount namespace. An
# ordinary user gets one in a user namespace of its own.
set -eu
fonts=/usr/share/wine/fonts
if [ "$(id -u)" -eq 0 ]; then private="unshare -m"; else private="unshare -rm"; fi
# shellcheck disable=SC2016 # expanded by the inner shell
exec $private sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$fonts" "$@"
