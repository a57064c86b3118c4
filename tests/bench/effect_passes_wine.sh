#!/usr/bin/env bash
# What the full-screen effect passes cost a frame under Wine on the
# software renderer, at 800 x 600 and 1,920 x 1,080: a show with the
# shipped background alone, with three raster bars, with the shipped
# pixel-shader layer, and with both. Each show runs 150 and 450 frames in
# the capture tool; the difference over 300 frames is the frame's cost
# without the start-up. Prints figures; asserts nothing. Run after
# tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tools/xvfb.sh"
read -r DISPLAY xvfb_pid < <(start_xvfb 2048x1200)
export DISPLAY
source "$top/tools/wine-env.sh"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p
pack="$top/build/native/marquee-pack"

for colour in ff2040 20ff60 4060ff; do
  convert -size 1x8 gradient:"#$colour-#000000" "$work/raster-$colour.png"
done
cp "$top/content/background.png" "$work/"

manifest() {  # WIDTH HEIGHT RASTERS(0|1) LAYER(0|1)
  cat <<TOML
[ZOMK_ST]
display_mode = 1
screen_width = $1
screen_height = $2
version_x100 = 67
intro_mode = 1
title = "bench"
[ZOMK_BG]
picture_file = "background.png"
scroll_x = 10
[ZOMK_ND]
source_file = "$top/content/effects/raster.fx"
TOML
  if [ "$3" = 1 ]; then
    echo "[ZOMK_RZ]"
    n=1
    for key in "0.0 0.0 0.0" "1.0 1.0 1.0" "0.5 0.5 0.5"; do
      read -r r g b <<<"$key"
      echo "fx_$n = 2.0"; echo "enabled_$n = 1.0"; echo "value_$n = 4.0"
      echo "key_r_$n = $r"; echo "key_g_$n = $g"; echo "key_b_$n = $b"
      n=$((n + 1))
    done
    n=1
    for colour in ff2040 20ff60 4060ff; do
      printf '[ZOMK_R%d]\npicture_file = "raster-%s.png"\n' "$n" "$colour"
      n=$((n + 1))
    done
  fi
  if [ "$4" = 1 ]; then printf "[ZOMK_SH]\nsource_file = \"%s\"\n" "${MARQUEE_LAYER:-$top/content/effects/layer.fx}"; fi
}

seconds() {  # TEMPLATE FRAMES
  local start end
  start=$(date +%s.%N)
  wine "$top/build/win32/marquee-capture.exe" --template "$(winepath -w "$1")" --out "$(winepath -w "$work/out")" \
    -e "stop $2" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

printf '%-12s %-10s %10s %10s\n' size show "ms/frame" "vs plain"
for size in ${MARQUEE_BENCH_SIZES:-800x600 1920x1080}; do
  width=${size%x*} height=${size#*x}
  plain=""
  for show in plain rasters layer both; do
    rasters=0 layer=0
    case $show in rasters) rasters=1 ;; layer) layer=1 ;; both) rasters=1 layer=1 ;; esac
    manifest "$width" "$height" "$rasters" "$layer" >"$work/$show.toml"
    "$pack" build "$work/$show.toml" -o "$work/$show.bin" >/dev/null
    short=$(seconds "$work/$show.bin" 150)
    long=$(seconds "$work/$show.bin" 450)
    ms=$(echo "scale=2; ($long - $short) * 1000 / 300" | bc)
    [ -z "$plain" ] && plain=$ms
    printf '%-12s %-10s %10s %10s\n' "$size" "$show" "$ms" "+$(echo "scale=2; $ms - $plain" | bc)"
  done
done
