# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that need a virtual X server of their own.
# start_x_server DIR [SCREEN]: starts Xvfb on a display no one else uses (-displayfd), its log
# in DIR/xvfb.log, and exports DISPLAY; the caller kills x_server_pid. Fails with the log when
# Xvfb names no display within ten seconds. -noreset: otherwise the server resets whenever its
# last client leaves (SDL's first look at the display is one) and turns away a client meanwhile.
start_x_server() {
  local dir=$1 screen=${2:-1280x1024x24} _
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
  # shellcheck disable=SC2034 # read by the caller's cleanup
  x_server_pid=$!
  exec 3>&-
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  if [ ! -s "$dir/display" ]; then
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  DISPLAY=":$(cat "$dir/display")"
  export DISPLAY
}
