#!/usr/bin/env bash
# The window ended from outside, as a desktop does it: destroyed (xdotool windowclose) and its
# client killed (xdotool windowkill, the X connection cut). Each time the app must end with status
# 0, the store whole and a recording finished with its end line. Along the way: M mutes, the
# menu's Sound button is switched off, and both are there again at the next launch; F11 switches
# to the whole screen and back.
# Runs itself under a virtual display; skipped (exit 0, with a line) without xvfb-run or xdotool.
# Usage: window_ends.sh PATH/TO/lumivale
set -u
app="$1"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 0; }
done
if [ -z "${LUMIVALE_WINDOW_TEST_INSIDE:-}" ]; then
  export LUMIVALE_WINDOW_TEST_INSIDE=1 SDL_AUDIODRIVER=dummy
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

window_of() { # pid
  local wid=""
  for _ in $(seq 100); do
    wid="$(xdotool search --pid "$1" --name '^Lumivale$' 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  echo "$wid"
}

for how in windowclose windowkill; do
  rec="$data/$how.scn"
  "$app" --data "$data" --record "$rec" >"$data/$how.out" 2>&1 &
  pid=$!
  wid="$(window_of $pid)"
  [ -n "$wid" ] || { fail "$how: no window"; kill "$pid"; continue; }
  sleep 6 # the main menu is up
  if [ "$how" = windowclose ]; then
    xdotool key --window "$wid" m
    # The menu's Sound button (713,523.6 on screen in design units: 557,489 in the window).
    xdotool mousemove --window "$wid" 557 489 click 1
    sleep 0.5
  fi
  xdotool "$how" "$wid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { fail "$how: exit status $status"; cat "$data/$how.out"; }
  [ "$(tail -1 "$rec")" = "# The end of the play." ] || fail "$how: the recording has no end line: $(tail -1 "$rec")"
  grep -q "isFirstLoad" "$data/lumivale.store" || fail "$how: the store is not whole"
done

grep -qx "sound off" "$data/desktop.settings" || fail "M is not kept: $(cat "$data/desktop.settings")"
grep -qx "menuSound on" "$data/desktop.settings" || fail "a recorded play changed the menu's saved sound switch"
# Without a recording the menu's switch is kept too. F11 goes to the whole screen and back.
"$app" --data "$data" --log-level info >/dev/null 2>"$data/plain.err" &
pid=$!
wid="$(window_of $pid)"
sleep 6
xdotool mousemove --window "$wid" 557 489 click 1
sleep 0.5
xdotool key --window "$wid" F11
sleep 0.5
xdotool key --window "$wid" F11
sleep 0.5
xdotool windowclose "$wid"
wait "$pid"
grep -A1 "the whole screen" "$data/plain.err" | grep -q "back in the window" ||
  fail "F11 did not switch to the whole screen and back: $(grep sdl-platform "$data/plain.err")"
grep -qx "menuSound off" "$data/desktop.settings" || fail "the menu's sound switch is not kept: $(cat "$data/desktop.settings")"
grep -qx "sound off" "$data/desktop.settings" || fail "the mute was lost at the next launch"
[ "$fails" -eq 0 ] && echo "ok: the window ended from outside, the app ended cleanly, the settings kept" && exit 0
exit 1
