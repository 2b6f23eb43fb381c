#!/usr/bin/env bash
# The desktop app on a machine without a display: it must say so, name the way out, and exit 2
# instead of running invisibly. Usage: no_display.sh PATH/TO/lumivale
set -u
app="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
err="$data/stderr"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$data" \
  timeout 20 "$app" --frames 600 --data "$data" 2>"$err" >/dev/null
status=$?
cat "$err"
if [ "$status" -ne 2 ]; then echo "FAIL: exit status $status, wanted 2"; exit 1; fi
if ! grep -q "no display" "$err"; then echo "FAIL: the message does not say that there is no display"; exit 1; fi
if ! grep -q "xvfb-run scripts/play" "$err"; then echo "FAIL: the message does not name xvfb-run scripts/play"; exit 1; fi
echo "ok: exit status 2, with the message"
