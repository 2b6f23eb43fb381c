#!/usr/bin/env bash
# The whole day with a user art folder in which every image of the pack is damaged where even a
# run that draws nothing reads it (its header cut short or a byte of it flipped, an empty file,
# or no PNG at all): each must fall back to the pack's image of that name, so that the day plays
# exactly as with the pack alone. (Damage further in is refused when an image is decoded for
# drawing; the image codec's tests cover that.)
#   damaged_art_day.sh SIM PACK_DIR SCENARIO
set -euo pipefail
sim="$1" pack="$2" scenario="$3"
art="$(mktemp -d)"
trap 'rm -rf "$art"' EXIT
i=0
for f in "$pack"/*.png; do
  out="$art/$(basename "$f")"
  case $((i % 4)) in
    0) head -c 20 "$f" >"$out" ;;
    1) cp "$f" "$out"
       pos=20
       byte=$(od -An -tu1 -j "$pos" -N1 "$f" | tr -d ' ')
       printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$out" bs=1 seek="$pos" conv=notrunc status=none ;;
    2) : >"$out" ;;
    3) head -c 200 /dev/urandom >"$out" ;;
  esac
  i=$((i + 1))
done
echo "damaged $i images in $art"
"$sim" --art "$art" "$scenario"
