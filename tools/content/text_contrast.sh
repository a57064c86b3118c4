#!/usr/bin/env bash
# How readable an intro's texts are at every moment: captures the show, and
# the show without each text (the pager, scroller 1, scroller 2) and without
# the 3D object, from FROM to TO seconds every EVERY seconds, and prints the
# contrast of each text against what lies behind it and whether the object
# stands behind or beside a text (marquee-text-contrast). Ends with status
# 1 when a text's contrast is below 3 : 1 or the object touches a text.
# Run after changing content/ (tools/content says what makes each file).
#
#   tools/content/text_contrast.sh [MANIFEST [FROM [TO [EVERY]]]]   (default: content/manifest.toml 4 16 1)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
manifest=${1:-$top/content/manifest.toml}
from=${2:-4} to=${3:-16} every=${4:-1}
pack="$top/build/native/marquee-pack"
unset DISPLAY
source "$top/tools/wine-env.sh"
work=$(mktemp -d /tmp/marquee-contrast-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT

frames=$(awk -v from="$from" -v to="$to" -v every="$every" \
  'BEGIN { for (t = from; t <= to + 1e-9; t += every) printf "%s%d", (n++ ? "," : ""), int(t * 60 + 0.5) + 1 }')
runs=(whole pager scroller1 scroller2 object3d)
for run in "${runs[@]}"; do
  without=()
  [ "$run" = whole ] || without=(--without "$run")
  "$pack" build "$manifest" -o "$work/$run.bin" "${without[@]}" >/dev/null
  mkdir -p "$work/$run"
  (cd "$(dirname "$manifest")" && wine "$top/build/win32/marquee-capture.exe" --template "$work/$run.bin" \
    --out "$work/$run" --from "$from" --capture "$frames") >"$work/$run.log" 2>&1
done
"$top/build/native/marquee-text-contrast" --least 3 --frames "$frames" "$work/whole" --object "$work/object3d" \
  pager="$work/pager" scroller1="$work/scroller1" scroller2="$work/scroller2"
