#!/usr/bin/env bash
# Draws the shipped intro's logo and its turning star (picture sprite 1)
# with ImageMagick, in DejaVu Sans Bold (Debian's fonts-dejavu-core). Pure
# black is transparent in the player, so both pictures stand on black.
#
#   tools/content/make_pictures.sh [DIR]    (default: content/)
#
# Also the background, the border tile, the opening animation, the bob, the
# sign, the object effect's three textures and the raster bars' pictures;
# for the examples (examples/shared/), the trainer's bar, the heavy
# example's raster pictures and the overlay example's frame.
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

# The background: a deep blue sky with soft violet clouds, wrapping at its
# edges so that it scrolls without a seam.
convert -seed 7 -size 400x300 plasma:'#0a0830'-'#2a1060' -blur 0x8 \
  \( +clone -flop \) +append \( +clone -flip \) -append -resize 800x600\! \
  -modulate 70,130 -fill '#050418' -colorize 35% +repage -depth 8 "$dir/background.png"

# The border tile: a gold chain link on black, 32 x 32.
convert -size 32x32 xc:black -fill none -stroke '#b08020' -strokewidth 5 -draw 'ellipse 16,16 13,8 0,360' \
  -stroke '#ffe080' -strokewidth 2 -draw 'ellipse 16,15 13,8 200,340' -depth 8 "$dir/border.png"

# The opening animation: twelve frames of 160 x 80 in which a ring of light
# bursts out of the middle of the screen and fades away, leaving the last
# frame empty (black is transparent), drawn in a 4 x 3 grid. On exit it
# plays backwards: the ring gathers back into a point.
frames=()
for i in $(seq 0 11); do
  rx=$((2 + i * 7)); ry=$((1 + i * 3))
  level=$((255 - i * 23))
  convert -size 160x80 xc:black -fill none -stroke "rgb($((level * 3 / 4)),$((level / 2)),$level)" -strokewidth 3 \
    -draw "ellipse 80,40 $rx,$ry 0,360" "$work/open-$i.png"
  frames+=("$work/open-$i.png")
done
convert -size 160x80 xc:black "$work/open-11.png"
montage "${frames[@]}" -tile 4x3 -geometry 160x80+0+0 -background black -depth 8 "$dir/opening.png"

# The bob: a shaded ball in four shimmering frames of 16 x 16.
for i in 0 1 2 3; do
  convert -size 16x16 xc:black -fill "radial-gradient:" -draw 'circle 8,8 8,1' \
    \( -size 16x16 radial-gradient:"#ffffff-#3060ff" -roll +$((i - 2))-2 \) -compose multiply -composite \
    -fill none "$work/bob-$i.png"
done
convert "$work"/bob-{0,1,2,3}.png +append +repage -depth 8 "$dir/bob.png"

# The sign: a small badge that says how to leave.
convert -size 132x34 xc:black -fill '#301050' -stroke '#c080ff' -strokewidth 2 -draw 'roundrectangle 1,1 130,32 8,8' \
  -font DejaVu-Sans-Bold -pointsize 15 -fill '#f0e0ff' -stroke none -gravity center -annotate +0+0 'ESC TO EXIT' \
  -depth 8 "$dir/sign.png"
echo "make_pictures: wrote the background, border, opening, bob and sign pictures"

# The object effect's textures (ZOMK_V1 to V3): brushed-metal grain, a
# chrome sky for the reflection (bright above the horizon, violet below)
# and the colour ramp the rim light runs along (it wraps: it ends where it
# begins).
convert -seed 11 -size 128x128 xc:gray50 +noise Gaussian -motion-blur 0x24+0 -colorspace Gray -normalize \
  -level 25%,75% +repage -depth 8 "$dir/grain.png"
convert -size 128x56 gradient:'#ffffff-#78b4ff' -size 128x16 gradient:'#ffe8c0-#c070ff' \
  -size 128x56 gradient:'#502878-#0a0420' -append +repage -depth 8 "$dir/sky.png"
convert -size 4x43 gradient:'#ff50d0-#50e0ff' -size 4x43 gradient:'#50e0ff-#ffd050' \
  -size 4x42 gradient:'#ffd050-#ff50d0' -append -rotate 90 +repage -depth 8 "$dir/ramp.png"
echo "make_pictures: wrote grain.png, sky.png and ramp.png"

# The shipped raster bars' pictures (ZOMK_R1, R2): twelve copper bars
# down the screen, gold and ice blue, each 1 x 120 (under 1,024 bytes),
# light enough at their darkest to read over the sky.
copper() {  # OUT DARK BRIGHT
  local bars=()
  for i in $(seq 1 12); do
    convert -size 1x5 gradient:"$2-$3" "$work/bar-$i-a.png"
    convert -size 1x5 gradient:"$3-$2" "$work/bar-$i-b.png"
    bars+=("$work/bar-$i-a.png" "$work/bar-$i-b.png")
  done
  convert "${bars[@]}" -append +repage -depth 8 -define png:exclude-chunks=date,time "PNG24:$1"  # true colour, as the fonts
}
copper "$dir/copper1.png" '#c07018' '#fff4b0'
copper "$dir/copper2.png" '#3880d0' '#e0ffff'
echo "make_pictures: wrote copper1.png and copper2.png"

# The trainer's highlight bar for the examples: a soft violet strip.
mkdir -p "$top/examples/shared"
convert -size 400x30 gradient:'#603090-#200840' -fill none -stroke '#c080ff' -strokewidth 2 \
  -draw 'roundrectangle 1,1 398,28 6,6' -depth 8 "$top/examples/shared/bar.png"
echo "make_pictures: wrote examples/shared/bar.png"

# The three raster pictures of the heavy example: colour gradients 1 x 64
# that the raster bars run through the key colours (each under 1,024 bytes).
gradients=('#ff2040-#ffd020-#20ff60' '#2040ff-#40e0ff-#ffffff' '#ff40ff-#6020a0-#ff8040')
for n in 1 2 3; do
  IFS=- read -r first middle last <<<"${gradients[$((n - 1))]}"
  convert -size 1x32 gradient:"$first-$middle" -size 1x32 gradient:"$middle-$last" -append \
    -depth 8 -define png:exclude-chunks=date,time "$top/examples/shared/raster$n.png"
done
echo "make_pictures: wrote examples/shared/raster1.png to raster3.png"

# The overlay example's frame: a gilded rounded frame 880 x 680 with a
# soft shadow, transparent inside and out, that lies 40 pixels around an
# 800 x 600 window (the overlay at (-40, -40)).
convert -size 880x680 xc:none -fill none -stroke '#000000a0' -strokewidth 26 \
  -draw 'roundrectangle 22,24 859,661 36,36' -blur 0x5 "$work/frame-shadow.png"
convert -size 880x680 xc:none -fill none -stroke '#c89030' -strokewidth 22 \
  -draw 'roundrectangle 18,18 861,661 34,34' -stroke '#ffe8a0' -strokewidth 4 \
  -draw 'roundrectangle 14,14 865,665 38,38' -stroke '#704010' -strokewidth 3 \
  -draw 'roundrectangle 30,30 849,649 24,24' "$work/frame-rim.png"
convert "$work/frame-shadow.png" "$work/frame-rim.png" -compose over -composite \
  -depth 8 -define png:exclude-chunks=date,time "PNG32:$top/examples/shared/frame.png"
echo "make_pictures: wrote examples/shared/frame.png"
