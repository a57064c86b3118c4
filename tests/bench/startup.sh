#!/usr/bin/env bash
# Start-up figures: the time from process start to the first presented
# frame in the capture tool (measured inside it) against a minimal program
# that only creates a Direct3D 9 device at the same window size and
# presents once, run in interleaved pairs in the same run: each pair's
# ratio, their median and spread; the same for the shipped template's
# settings alone (what the engine adds without the layers); the mean time
# of each start-up step (the capture report's startup_step lines: the
# program's own code and the device calls); the player until its window is
# on the screen, seen from outside; and the sizes of the executables.
# Prints figures; asserts nothing. The machine's load average is printed at
# the start and the end: on a loaded machine only the ratios mean much.
# Run after tools/build.sh.
#
#   tests/bench/startup.sh [PAIRS]
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY
source "$top/tools/wine-env.sh"
pairs=${1:-9}
win32="$top/build/win32"
work=$(mktemp -d /tmp/marquee-bench-XXXXXX)
trap 'rm -rf "$work"; kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
wineserver -p
wine "$win32/marquee-capture.exe" --out "$work/warm" --stop 1 >/dev/null 2>&1  # first start of the prefix

for exe in marquee.exe marquee-capture.exe; do
  printf '%s: %s bytes' "$exe" "$(stat -c %s "$win32/$exe")"
  [ -f "$win32/$exe.debug" ] && printf ' (its symbols apart: %s bytes)' "$(stat -c %s "$win32/$exe.debug")"
  echo
done

# The shipped intro's settings alone: what the layers add to the start-up.
sed -n '/^\[ZOMK_ST\]/,/^$/p' "$top/content/manifest.toml" >"$work/settings.toml"
"$top/build/native/marquee-pack" build "$work/settings.toml" -o "$work/settings.bin"
width=$(awk -F'[ =#]+' '/^screen_width/ {print $2; exit}' "$work/settings.toml")
height=$(awk -F'[ =#]+' '/^screen_height/ {print $2; exit}' "$work/settings.toml")

# One capture run to its first frame; its report is kept as $work/$1.txt.
capture() {
  local name=$1
  shift
  wine "$win32/marquee-capture.exe" "$@" --out "$work/$name" --stop 1 >"$work/$name.txt" 2>/dev/null || true
  awk '/^first_frame_ms/ {print $2}' "$work/$name.txt"
}
minimal() { wine "$win32/minimal-device.exe" "$width" "$height" 2>/dev/null | awk '/^first_frame_ms/ {print $2}'; }

echo "process start to first frame (ms), in pairs with the minimal program at $width x $height:"
printf '  %10s %10s %10s %8s %8s\n' shipped settings minimal ratio settings
for n in $(seq "$pairs"); do
  shipped=$(capture "shipped$n")
  bare=$(capture "bare$n" --template "$work/settings.bin")
  least=$(minimal)
  awk -v s="$shipped" -v b="$bare" -v m="$least" \
    'BEGIN {printf "  %10.1f %10.1f %10.1f %8.3f %8.3f\n", s, b, m, s / m, b / m}' | tee -a "$work/pairs.txt"
done
spread() {
  sort -g | awk -v what="$1" '{v[NR] = $1} END {
    printf "  %s: median %.3f, spread %.3f to %.3f (%d pairs)\n", what, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}
echo "against the minimal program:"
awk '{print $4}' "$work/pairs.txt" | spread "shipped template"
awk '{print $5}' "$work/pairs.txt" | spread "its settings alone"

echo "start-up steps of the shipped template, mean of $pairs runs (ms):"
cat "$work"/shipped*.txt | awk '
  /^startup_process_ms/ { process += $2; runs++ }
  /^startup_step / { n = $0; sub(/^startup_step [^ ]+ [^ ]+ /, "", n); if (!(n in own)) order[++count] = n; own[n] += $2; dev[n] += $3 }
  /^startup_total / { to += $2; td += $3 }
  END {
    printf "  %-66s %9s %9s\n", "step", "own ms", "device ms"
    printf "  %-66s %9.1f\n", "process start to StartUp()", process / runs
    for (i = 1; i <= count; i++) printf "  %-66s %9.2f %9.2f\n", order[i], own[order[i]] / runs, dev[order[i]] / runs
    printf "  %-66s %9.1f %9.1f\n", "whole start-up", to / runs, td / runs
  }'

echo "player, process start to its window on the screen (ms), shipped template:"
for n in $(seq "$pairs"); do
  start=$(date +%s%N)
  wine "$win32/marquee.exe" >/dev/null 2>&1 &
  player=$!
  until xwininfo -root -children 2>/dev/null | grep -q '("marquee.exe"'; do sleep 0.005; done
  echo "  $(( ($(date +%s%N) - start) / 1000000 ))"
  kill $player; wait $player 2>/dev/null || true
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
