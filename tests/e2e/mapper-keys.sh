#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mapper-keys.sh DIR KEYS: DOSBox started in DIR (its dosbox.conf and mapper.txt) on a virtual X
# server of its own, KEYS pressed in its window as xdotool names them; DIR/ended says "yes" when
# DOSBox ended within three seconds, as a key bound to hand_shutdown makes it.
set -u
# shellcheck source=tests/support/x-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
dir=$1
keys=$2
x_server_pid=''
pid=''
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; [ -z "$x_server_pid" ] || kill "$x_server_pid"' EXIT
start_x_server "$dir" 800x600x24 || exit 1
cd "$dir" || exit 1
HOME="$dir/home" SDL_AUDIODRIVER=dummy timeout 30 dosbox -conf dosbox.conf >dosbox.log 2>&1 &
pid=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --name DOSBox | head -n 1)
# DOSBox sizes its window again once started; a key sent before that is lost.
sleep 1.5
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool windowfocus --sync "$window" >/dev/null 2>&1
xdotool key --delay 100 "$keys"
ended=no
for _ in $(seq 30); do
  if ! kill -0 "$pid" 2>/dev/null; then
    ended=yes
    break
  fi
  sleep 0.1
done
echo "$ended" >ended
