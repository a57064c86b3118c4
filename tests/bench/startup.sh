#!/usr/bin/env bash
# Start-up figures: the time from process start to the first presented
# frame in the capture tool (measured inside it) next to a minimal program
# that only creates a Direct3D 9 device and presents once, in the same run;
# the player until its window is on the screen, seen from outside; and the
# size of marquee.exe. Prints figures; asserts nothing. Run after
# tools/build.sh.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
runs=${1:-5}
win32="$top/build/win32"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT

wineserver -p
wine "$win32/marquee-capture.exe" --out "$work/warm" --stop 1 >/dev/null 2>&1  # first start of the prefix

echo "marquee.exe: $(stat -c %s "$win32/marquee.exe") bytes; marquee-capture.exe: $(stat -c %s "$win32/marquee-capture.exe") bytes"

# The shipped intro's settings alone: what the layers add to the start-up.
sed -n '/^\[ZOMK_ST\]/,/^$/p' "$top/content/manifest.toml" >"$work/settings.toml"
"$top/build/native/marquee-pack" build "$work/settings.toml" -o "$work/settings.bin"

first_frame() { wine "$win32/marquee-capture.exe" "$@" --stop 1 2>/dev/null | awk '/^first_frame_ms/ {print $2}'; }
echo "process start to first frame (ms): shipped template / its settings alone / minimal Direct3D 9 program:"
for n in $(seq "$runs"); do
  shipped=$(first_frame --out "$work/c$n")
  bare=$(first_frame --template "$work/settings.bin" --out "$work/b$n")
  minimal=$(wine "$win32/minimal-device.exe" 2>/dev/null | awk '/^first_frame_ms/ {print $2}')
  echo "  $shipped / $bare / $minimal (layers +$(awk "BEGIN {printf \"%.1f\", $shipped - $bare}"), engine +$(awk "BEGIN {printf \"%.1f\", $bare - $minimal}"))"
done

echo "player, process start to its window on the screen (ms), shipped template:"
for n in $(seq "$runs"); do
  start=$(date +%s%N)
  wine "$win32/marquee.exe" >/dev/null 2>&1 &
  player=$!
  until xwininfo -root -children 2>/dev/null | grep -q '("marquee.exe"'; do sleep 0.005; done
  echo "  $(( ($(date +%s%N) - start) / 1000000 ))"
  kill $player; wait $player 2>/dev/null || true
done
