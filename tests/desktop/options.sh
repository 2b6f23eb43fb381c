#!/usr/bin/env bash
# The desktop app's command line as a player types it: each line of the table is the options, the
# exit status wanted and a pattern the first line of the app's output must match (standard output
# and standard error together). Lines marked "display" open the window, under a virtual display
# (skipped, with a line saying so, where xvfb-run is missing). Usage: options.sh PATH/TO/lumivale
set -u
app="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fails=0
have_display=1
command -v xvfb-run >/dev/null || have_display=0

# display? | status | first line (extended regex) | options
cases=(
  "no|0|^lumivale [0-9]+\.[0-9]+\.[0-9]+ \(commit [0-9a-f]{7,}(-dirty)?\)$|--version"
  "no|0|^usage: lumivale \[options\]|--help"
  "no|2|^lumivale: unknown option \"--bogus\"$|--bogus"
  "no|2|^lumivale: --window wants WIDTHxHEIGHT \(64\.\.8192\), not \"600x1000x\"$|--window=600x1000x"
  "no|2|^lumivale: --window wants WIDTHxHEIGHT|--window 10x10"
  "no|2|^lumivale: --log-level wants error, warn, info or debug, not \"loud\"$|--log-level=loud"
  "no|2|^lumivale: --log-level needs a value$|--log-level"
  "no|2|^lumivale: --mute takes no value$|--mute=yes"
  "no|2|^lumivale: --frames wants a count, not \"x\"$|--frames=x"
  "no|2|^lumivale: --ad-delay wants seconds, not \"-1\"$|--ad-delay=-1"
  "display|0|^$|--frames 30"
  "display|0|^$|--frames=30 --window=500x800 --mute --fullscreen"
  "display|0|^\[D\] main: |--frames=30 --log-level=debug"
  "display|0|^\[I\] |--frames 30 --log-level info"
  "display|0|^$|--frames=30 --log-level=error --landscape"
  "display|0|^scene LoadingScreen frame=[0-9]+$|--frames 30 --stats"
)

for c in "${cases[@]}"; do
  IFS='|' read -r needs want pattern opts <<<"$c"
  # shellcheck disable=SC2086
  if [ "$needs" = display ]; then
    if [ "$have_display" = 0 ]; then echo "skipped (no xvfb-run): lumivale $opts"; continue; fi
    out="$(SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s "-screen 0 1600x1200x24" "$app" --data "$data" $opts 2>&1)"
  else
    out="$(timeout 20 "$app" --data "$data" $opts 2>&1)"
  fi
  status=$?
  first="$(head -1 <<<"$out")"
  if [ "$status" -ne "$want" ] || ! grep -Eq -- "$pattern" <<<"$first"; then
    echo "FAIL: lumivale $opts -- exit $status (wanted $want), first line: $first"
    fails=$((fails + 1))
  else
    echo "ok: lumivale $opts -- exit $status, first line: ${first:-(none)}"
  fi
done

# --help names every option a player looks for.
help="$("$app" --help)"
for o in --fullscreen --mute --version --data --log-level --window --landscape --record --force; do
  grep -q -- "$o" <<<"$help" || { echo "FAIL: --help does not name $o"; fails=$((fails + 1)); }
done
# A player's console at the default level: no debug or info lines.
if [ "$have_display" = 1 ]; then
  out="$(SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s "-screen 0 1600x1200x24" "$app" --data "$data" --frames 60 2>&1)"
  if grep -Eq '^\[(D|I)\]' <<<"$out"; then echo "FAIL: debug or info lines at the default level:"; echo "$out"; fails=$((fails + 1)); fi
fi
[ "$fails" -eq 0 ] && echo "all options as wanted" && exit 0
exit 1
