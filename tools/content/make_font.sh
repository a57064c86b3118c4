#!/usr/bin/env bash
# Renders the shipped intro's Font1: the codes 32 to 91 in cell order, 10
# cells a row, 6 rows of 32 x 32 pixels, in DejaVu Sans Bold (Debian's
# fonts-dejavu-core) with a warm gradient and a dark blue edge. The
# background is pure black, which the player keys out. Needs ImageMagick.
#
#   tools/content/make_font.sh [OUT]    (default: content/font1.png)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$top/content/font1.png}
work=$(mktemp -d /tmp/marquee-font-XXXXXX)
trap 'rm -rf "$work"' EXIT

convert -size 32x32 gradient:'#fff080-#ff2a00' "$work/gradient.png"
for code in $(seq 32 91); do
  char=$(printf "\\$(printf '%03o' "$code")")
  case "$char" in
    %) text='%%' ;;
    @) text='\@' ;;
    \\) text='\\' ;;
    *) text=$char ;;
  esac
  convert -size 32x32 xc:black -font DejaVu-Sans-Bold -pointsize 30 -gravity center \
    -tile "$work/gradient.png" -stroke '#20207a' -strokewidth 1.4 -annotate +0+1 "$text" \
    "$work/cell-$code.png"
done
montage $(for code in $(seq 32 91); do echo "$work/cell-$code.png"; done) \
  -tile 10x6 -geometry 32x32+0+0 -background black -depth 8 "$out"
echo "make_font: wrote $out ($(identify -format '%wx%h' "$out"))"
