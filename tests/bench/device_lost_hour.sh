#!/usr/bin/env bash
# The device lost for an hour: the capture tool holds the device of a small
# show (tests/wine/shows/device_lost.toml: every kind of layer a reset must
# bring back, and the music) lost from frame 200 for FRAMES frames (default
# 216,000: an hour at 60 frames per second of virtual time), sampling the
# process's working set and private bytes every 3,600 frames (a minute);
# then a second run without the loss plays to the same frame. Prints the
# memory over the hold, its growth, and whether the first frame after the
# reset is the same as that frame of the run without the loss. Prints
# figures; the test run holds the device for half a minute
# (tests/wine/test_device_loss.cpp). Run after tools/build.sh; the full hour
# takes about half an hour of real time.
#
#   tests/bench/device_lost_hour.sh [FRAMES]
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-216000}
unset DISPLAY
source "$top/tools/wine-env.sh"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wineserver -p

"$top/build/native/marquee-pack" build "$top/tests/wine/shows/device_lost.toml" -o "$work/show.bin" >/dev/null
first=200
whole=$((first + frames + 1))  # the reset comes in the frame after the loss
capture() {
  local out=$1
  shift
  mkdir -p "$out"
  local start=$(date +%s)
  wine "$top/build/win32/marquee-capture.exe" --template "$(winepath -w "$work/show.bin")" --out "$(winepath -w "$out")" \
    "$@" >/dev/null 2>&1
  echo $(($(date +%s) - start))
}

lost_s=$(capture "$work/lost" -e "lose $first $frames" -e "memory $((first - 1)) $whole" -e "memory every 3600" \
  -e "capture $whole")
kept_s=$(capture "$work/kept" -e "capture $whole")

report="$work/lost/report.txt"
printf 'device lost from frame %d for %d frames (%.1f minutes of virtual time): %d s real; the run without the loss %d s\n' \
  "$first" "$frames" "$(echo "$frames / 3600" | bc -l)" "$lost_s" "$kept_s"
grep -E '^(resets|unshown_frames|reset_result|failed_calls|music_starts)' "$report" | sed 's/^/  /' | cut -c1-100
echo "  frame   minute   working set MiB   private MiB"
awk '/^memory / {printf "  %6d  %7.1f  %16.1f  %12.1f\n", $2, $2 / 3600, $3 / 1024, $4 / 1024}' "$report"
awk -v first="$first" -v whole="$whole" '/^memory / && $2 > first && $2 < whole {
    if (!seen) { ws0 = $3; pv0 = $4; f0 = $2; seen = 1 }
    ws1 = $3; pv1 = $4; f1 = $2 }
  END { if (seen) printf "growth over the hold (frames %d to %d): working set %+d KiB, private bytes %+d KiB\n", f0, f1, ws1 - ws0, pv1 - pv0 }' "$report"
name=$(printf 'frame-%05d.png' "$whole")
if [ -f "$work/lost/$name" ] && [ -f "$work/kept/$name" ]; then
  differ=$(compare -metric AE "$work/lost/$name" "$work/kept/$name" null: 2>&1 || true)
  echo "first frame after the reset ($whole): $differ pixels differ from that frame without the loss"
else
  echo "first frame after the reset ($whole): not captured"
fi
