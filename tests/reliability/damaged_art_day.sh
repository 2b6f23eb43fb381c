#!/usr/bin/env bash
# The whole day with a user art folder in which every image of the pack is damaged (cut short,
# a byte flipped, empty, or not a PNG at all): each must fall back to the pack's image of that
# name, so that the day plays exactly as with the pack alone.
#   damaged_art_day.sh SIM PACK_DIR SCENARIO
set -euo pipefail
sim="$1" pack="$2" scenario="$3"
art="$(mktemp -d)"
trap 'rm -rf "$art"' EXIT
i=0
for f in "$pack"/*.png; do
  out="$art/$(basename "$f")"
  size=$(stat -c %s "$f")
  case $((i % 4)) in
    0) head -c $((size / 2)) "$f" >"$out" ;;
    1) cp "$f" "$out"
       pos=$((size / 2))
       byte=$(od -An -tu1 -j "$pos" -N1 "$f" | tr -d ' ')
       printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$out" bs=1 seek="$pos" conv=notrunc status=none ;;
    2) : >"$out" ;;
    3) head -c 200 /dev/urandom >"$out" ;;
  esac
  i=$((i + 1))
done
echo "damaged $i images in $art"
"$sim" --art "$art" "$scenario"
