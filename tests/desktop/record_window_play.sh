#!/usr/bin/env bash
# Records a real play in the desktop app's window, driven with xdotool under a virtual display:
# the menu's Play, the advertisement, card 1 of the level map, the ringing clock tapped, a mark
# (F9) once she is awake, then the back key. It made tests/scenarios/recorded/window_play.scn:
#   xvfb-run -a -s "-screen 0 1600x1200x24" tests/desktop/record_window_play.sh OUT.scn
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$root/build/hosts/desktop/lumivale" --data "$data" --record "$out" --frames 2400 &
pid=$!
wid=""
for _ in $(seq 100); do
  wid="$(xdotool search --name '^Lumivale$' 2>/dev/null | head -1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; kill "$pid"; exit 1; }
# Window points of the 600x1000 window: Play (648,337 on screen), card 1 (384,384), the clock
# (384,362).
sleep 6.5
xdotool mousemove --window "$wid" 506 671 click 1
sleep 9
xdotool mousemove --window "$wid" 300 625 click 1
sleep 10
xdotool mousemove --window "$wid" 300 646 mousedown 1
sleep 0.15
xdotool mousemove --window "$wid" 306 642
sleep 0.15
xdotool mouseup 1
sleep 5
xdotool key --window "$wid" F9
sleep 1
xdotool key --window "$wid" Escape
wait "$pid"
