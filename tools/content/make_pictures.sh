#!/usr/bin/env bash
# Draws the shipped intro's logo and its turning star (picture sprite 1)
# with ImageMagick, in DejaVu Sans Bold (Debian's fonts-dejavu-core). Pure
# black is transparent in the player, so both pictures stand on black.
#
#   tools/content/make_pictures.sh [DIR]    (default: content/)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/content}
work=$(mktemp -d /tmp/marquee-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The logo: the name in a chrome gradient with a blue outline and a soft
# purple glow behind it.
convert -size 560x110 gradient:'#ffffff-#5aa0ff' "$work/chrome.png"
convert -size 560x110 xc:black -font DejaVu-Sans-Bold -pointsize 92 -gravity center \
  -fill '#7a30c0' -annotate +0+4 'MARQUEE' -blur 0x6 "$work/glow.png"
convert "$work/glow.png" -font DejaVu-Sans-Bold -pointsize 92 -gravity center \
  -tile "$work/chrome.png" -stroke '#102a80' -strokewidth 3 -annotate +0+4 'MARQUEE' \
  -depth 8 "$dir/logo.png"

# The star: eight points in gold, with a lighter core.
points=""
for i in $(seq 0 15); do
  radius=$([ $((i % 2)) = 0 ] && echo 46 || echo 18)
  points+=$(awk -v i="$i" -v r="$radius" 'BEGIN {a = i * 3.14159265 / 8; printf "%.1f,%.1f ", 48 + r * sin(a), 48 - r * cos(a)}')
done
convert -size 96x96 xc:black -fill '#ffb020' -stroke '#fff0a0' -strokewidth 2 -draw "polygon $points" \
  -fill '#fff6c8' -stroke none -draw 'circle 48,48 48,38' -depth 8 "$dir/star.png"
echo "make_pictures: wrote $dir/logo.png and $dir/star.png"
