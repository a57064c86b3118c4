#!/usr/bin/env bash
# Renders the shipped intro's two bitmap fonts, the codes 32 to 91 in cell
# order, 10 cells a row, 6 rows, from Debian's fonts-dejavu-core, with
# ImageMagick. The background is pure black, which the player keys out.
#
#   Font1 (font1.png): 32 x 32 cells in DejaVu Sans Bold with a light warm
#     gradient and a dark edge, so that it reads over any part of the show.
#   Font2 (font2.png): 64 x 64 cells in DejaVu Sans Mono Bold whose faces
#     are two flat key colours, magenta above and cyan below, inside a dark
#     edge: the shipped raster bars replace both keys with running colours.
#
#   tools/content/make_font.sh [DIR]    (default: content/)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/content}
work=$(mktemp -d /tmp/marquee-font-XXXXXX)
trap 'rm -rf "$work"' EXIT

# render_font OUT CELL FONT POINTS FILL STROKE STROKE_WIDTH [ANTIALIAS]
render_font() {
  local out=$1 cell=$2 font=$3 points=$4 fill=$5 stroke=$6 stroke_width=$7 antialias=${8:--antialias}
  local cells=()
  for code in $(seq 32 91); do
    char=$(printf "\\$(printf '%03o' "$code")")
    case "$char" in
      %) text='%%' ;;
      @) text='\@' ;;
      \\) text='\\' ;;
      *) text=$char ;;
    esac
    if [ "$antialias" = -antialias ]; then
      convert -size "${cell}x${cell}" xc:black -font "$font" -pointsize "$points" -gravity center \
        -tile "$fill" -stroke "$stroke" -strokewidth "$stroke_width" -annotate +0+1 "$text" "$work/cell-$code.png"
    else  # a hard face inside an edge grown from it
      convert -size "${cell}x${cell}" xc:black +antialias -font "$font" -pointsize "$points" -gravity center \
        -fill white -annotate +0+1 "$text" "$work/mask.png"
      convert "$work/mask.png" -morphology Dilate "Disk:$stroke_width" "$work/edge.png"
      convert -size "${cell}x${cell}" xc:black \
        \( -size "${cell}x${cell}" xc:"$stroke" "$work/edge.png" -alpha off -compose CopyOpacity -composite \) \
        -compose over -composite \
        \( "$fill" "$work/mask.png" -alpha off -compose CopyOpacity -composite \) -compose over -composite \
        -alpha off "$work/cell-$code.png"
    fi
    cells+=("$work/cell-$code.png")
  done
  montage "${cells[@]}" -tile 10x6 -geometry "${cell}x${cell}+0+0" -background black -depth 8 \
    -define png:exclude-chunks=date,time "PNG24:$out"  # true colour: Wine's loader refuses 2-bit palettes
  echo "make_font: wrote $out ($(identify -format '%wx%h' "$out"))"
}

convert -size 32x32 gradient:'#ffffe0-#ffb850' "$work/font1-fill.png"
render_font "$dir/font1.png" 32 DejaVu-Sans-Bold 30 "$work/font1-fill.png" '#100828' 2

# Font2's faces stay exact key colours (no smoothing inside the edge), so
# that the finished frame holds them to the level and the rasters find them.
convert -size 64x34 xc:'#ff00ff' -size 64x30 xc:'#00ffff' -append "$work/font2-fill.png"
render_font "$dir/font2.png" 64 DejaVu-Sans-Mono-Bold 60 "$work/font2-fill.png" '#140828' 2.5 +antialias
