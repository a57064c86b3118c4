#!/usr/bin/env bash
# Memory figures under Wine: a show through the capture tool to frame 600
# (the shipped intro unless a manifest is given) against the minimal
# program that only creates a Direct3D 9 device at the same window size and
# presents once, run in interleaved pairs: the ratio of their peak working
# sets, its median and spread; the same against that program drawing one
# triangle in a second frame (under Wine the first draw of any program
# costs the software renderer's own tens of megabytes); then the last run's samples (the working
# set, the private bytes, the working set's peak and the program's own
# heap at the first frames, the pre-roll's end, frames 300 and 600) and
# the growth between frames 300 and 600. With --layers, the same show's
# settings together with one group of its slots at a time: what each group
# of layers adds. Prints figures; asserts nothing. Run after
# tools/build.sh.
#
#   tests/bench/memory_wine.sh [--layers] [PAIRS] [MANIFEST]
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
layers=0
[ "${1:-}" = --layers ] && { layers=1; shift; }
pairs=${1:-5}
manifest=${2:-$top/content/manifest.toml}
unset DISPLAY
source "$top/tools/wine-env.sh"
win32="$top/build/win32"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
wineserver -p
cp -r "$(dirname "$manifest")"/. "$work/show"
"$top/build/native/marquee-pack" build "$manifest" -o "$work/show.bin" >/dev/null
width=$(awk -F'[ =#]+' '/^screen_width/ {print $2; exit}' "$manifest")
height=$(awk -F'[ =#]+' '/^screen_height/ {print $2; exit}' "$manifest")
frames="1,2,3,91,92,93,94,95,100,300,600"

# A capture run of a template to frame 600 with memory samples; prints its
# report.
capture() {
  local out
  out=$(mktemp -d "$work/run-XXXX")
  wine "$win32/marquee-capture.exe" --template "$(winepath -w "$1")" --out "$(winepath -w "$out")" \
    -e "memory $frames" -e "stop 600" >/dev/null 2>&1 || true
  cat "$out/report.txt" 2>/dev/null
}

minimal() { wine "$win32/minimal-device.exe" "$width" "$height" "$@" 2>/dev/null | awk '/^peak_working_set_kib/ {print $2}'; }
echo "peak working set (MiB), in threes with the minimal program at $width x $height, without and with a draw:"
printf '  %10s %10s %10s %8s %8s\n' show minimal drawing ratio drawing
for n in $(seq "$pairs"); do
  capture "$work/show.bin" >"$work/last.txt"
  show=$(awk '/^memory 600 / {print $5}' "$work/last.txt")
  least=$(minimal)
  drawing=$(minimal draw)
  awk -v s="$show" -v m="$least" -v d="$drawing" \
    'BEGIN {printf "  %10.1f %10.1f %10.1f %8.3f %8.3f\n", s / 1024, m / 1024, d / 1024, s / m, s / d}' |
    tee -a "$work/pairs.txt"
done
spread() {
  sort -g | awk -v what="$1" '{v[NR] = $1} END {
    printf "  peak working sets against %s: median %.3f, spread %.3f to %.3f (%d runs)\n",
      what, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}
awk '{print $4}' "$work/pairs.txt" | spread "the minimal program"
awk '{print $5}' "$work/pairs.txt" | spread "the minimal program drawing a triangle"

echo "the last run (MiB; the program's own heap in KiB):"
printf '  %6s %12s %10s %10s %10s\n' frame "working set" private peak "own heap"
awk '/^memory / {printf "  %6d %12.1f %10.1f %10.1f %10d\n", $2, $3 / 1024, $4 / 1024, $5 / 1024, $6}' "$work/last.txt"
awk '/^memory 300 / {w = $3; h = $6} /^memory 600 / {
  printf "  frames 300 to 600: working set %+.1f MiB, the program'"'"'s own heap %+d KiB\n", ($3 - w) / 1024, $6 - h }' \
  "$work/last.txt"

if [ "$layers" = 1 ]; then
  # The settings (ZOMK_ST, ZO_STTM) with one group of slots each.
  section() { awk -v s="[$1]" '$0 == s {on = 1; print; next} /^\[/ {on = 0} on' "$manifest"; }
  groups=("settings:" "pictures:ZOMK_L0 ZOMK_G1 ZOMK_G2 ZOMK_G3 ZOMK_G4 ZOMK_G5"
          "texts:ZOMK_F3 ZOMK_F4 ZOMK_S1 ZOMK_S2 ZOMK_TX ZOMK_PG" "music:ZOMK_MU" "animations:ZOMK_AN ZOANIM2 ZO_ANMP"
          "background:ZOMK_BG" "border:ZOMK_BO" "sign:ZO_SIGN" "object:ZOMK_3D ZOMK_3T ZOMK_VS ZOMK_V1 ZOMK_V2 ZOMK_V3"
          "shader layer:ZOMK_SH" "overlay:ZOMK_OV" "rasters:ZOMK_RZ ZOMK_R1 ZOMK_R2 ZOMK_ND")
  echo "working set (MiB) of the settings with one group of slots, at frames ${frames//,/ }:"
  for group in "${groups[@]}"; do
    name=${group%%:*}
    { section ZOMK_ST; section ZO_STTM; for slot in ${group#*:}; do section "$slot"; done; } >"$work/show/group.toml"
    "$top/build/native/marquee-pack" build "$work/show/group.toml" -o "$work/group.bin" >/dev/null 2>&1 ||
      { echo "  $name: the group does not build"; continue; }
    printf '  %-13s' "$name"
    capture "$work/group.bin" | awk '/^memory / {printf " %6.1f", $3 / 1024} END {print ""}'
  done
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
