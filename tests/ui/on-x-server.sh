#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a virtual X server of its own, for what needs a display (GTK's theme).
# Usage: on-x-server.sh COMMAND [ARGUMENT...]
set -euo pipefail
# shellcheck source=tests/support/x-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
work=$(mktemp -d)
x_server_pid=''
trap '[ -z "$x_server_pid" ] || kill "$x_server_pid" 2>/dev/null; rm -rf "$work"' EXIT
start_x_server "$work"
status=0
env -u WAYLAND_DISPLAY "$@" || status=$?
exit "$status"
