#!/usr/bin/env bash
# Draws the shipped intro's overlay picture with ImageMagick, in DejaVu Sans
# Bold (Debian's fonts-dejavu-core): a round gold badge with a soft,
# half-transparent glow around it, which the player shows in a window of its
# own over the main window's top-left corner, half outside it.
#
#   tools/content/make_overlay.sh [DIR]    (default: content/)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/content}
work=$(mktemp -d /tmp/marquee-overlay-XXXXXX)
trap 'rm -rf "$work"' EXIT

size=160
centre=$((size / 2))
# The glow: a gold disc blurred, at most about two thirds opaque; its
# faintest edge is cut to nothing, so that a desktop without a compositor
# (which cuts out only alpha 0) shows no dark rim.
convert -size ${size}x${size} xc:none -fill '#ffc030' -draw "circle $centre,$centre $centre,12" \
  -blur 0x9 -channel A -evaluate multiply 0.65 -fx 'u < 0.03 ? 0 : u' +channel "$work/glow.png"
# The badge: a radial gold gradient cut to a circle, with a dark ring.
convert -size 112x112 radial-gradient:'#fff6c0-#c87400' \
  \( -size 112x112 xc:black -fill white -draw 'circle 56,56 56,1' \) \
  -alpha off -compose CopyOpacity -composite "$work/disc.png"
convert "$work/glow.png" "$work/disc.png" -gravity center -compose Over -composite \
  -fill none -stroke '#6a3000' -strokewidth 4 -draw "circle $centre,$centre $centre,$((centre - 52))" \
  -stroke '#fff0b0' -strokewidth 1 -draw "circle $centre,$centre $centre,$((centre - 47))" \
  -font DejaVu-Sans-Bold -stroke none -fill '#5a2400' -gravity center \
  -pointsize 23 -annotate +0-5 'INTRO' -pointsize 12 -annotate +0+18 '* LIVE *' \
  -depth 8 -define png:exclude-chunks=date,time "PNG32:$dir/overlay.png"
echo "make_overlay: wrote $dir/overlay.png"
