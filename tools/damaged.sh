#!/usr/bin/env bash
# The corrupted-template run: COUNT damaged copies of the shipped intro and
# of every example (tools/damage, the kinds of damage in turn), each run by
# the capture tool under Wine for a few hundred frames with an ESC after
# the pre-roll. A template survives when the program ends itself through
# its exit sequence with exit code 0 before frame 4800 (the exit ends 10 s
# after the longest wait its settings imply, a minute or so for these),
# within five minutes.
# The undamaged templates run too, so that the summary can name the layers
# each damaged one left off.
#
#   tools/damaged.sh [-j JOBS] [COUNT]     (default: 20 a template, 4 at once)
#
# The corpus, the reports and the summary are in build/damaged
# (summary.txt: one line a template, then the figure).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
jobs=4
while getopts "j:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) echo "usage: tools/damaged.sh [-j JOBS] [COUNT]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
count=${1:-20}
out="$top/build/damaged"
pack="$top/build/native/marquee-pack"
source "$top/tools/wine-slots.sh"
source "$top/tools/xvfb.sh"
slots=$(wine_test_slots)
[ "$jobs" -le "$slots" ] || jobs=$slots

rm -rf "$out"
mkdir -p "$out/good" "$out/runs"
for manifest in "$top/content/manifest.toml" "$top"/examples/*/manifest.toml; do
  "$pack" build "$manifest" -o "$out/good/$(basename "$(dirname "$manifest")").bin" >/dev/null
done
effects=()
for effect in "$top"/tests/hlsl/corpus/*.fx; do effects+=(--effect "$effect"); done
"$top/build/native/marquee-damage" "$out/corpus" "$count" "$out"/good/*.bin "${effects[@]}"

# One worker a Wine prefix, each with an X screen of its own, taking every
# JOBS-th template.
export WINEARCH=win32 WINEDEBUG=-all
run_worker() {
  local slot=$1 display pid prefix="$top/build/wine/$1" home n=0
  home="$prefix/home"
  mkdir -p "$home"
  [ -f "$home/.asoundrc" ] ||
    printf 'pcm.!default { type file; slave.pcm "null"; file "%s/sound.raw"; format "raw" }\n' "$home" >"$home/.asoundrc"
  read -r display pid < <(start_xvfb 1024x768)
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  for template in "$out"/good/*.bin "$out"/corpus/*.bin; do
    n=$((n + 1))
    [ $(((n - 1) % jobs)) = "$slot" ] || continue
    local name status=0
    name=$(basename "$(dirname "$template")")-$(basename "$template" .bin)
    mkdir -p "$out/runs/$name"
    DISPLAY=$display WINEPREFIX="$prefix" HOME="$home" timeout 300 wine "$top/build/win32/marquee-capture.exe" \
      --template "$template" --out "$out/runs/$name" -e "key 240 down ESC" -e "stop 4800" \
      >"$out/runs/$name/output.txt" 2>&1 || status=$?
    echo "$status" >"$out/runs/$name/status"
  done
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
}
for slot in $(seq 0 $((jobs - 1))); do run_worker "$slot" & done
wait

# The summary: each template's end, and the layers on in its undamaged
# template that it left off.
report_value() { awk -v key="$2" '$1 == key { $1 = ""; sub(/^ /, ""); print; exit }' "$out/runs/$1/report.txt" 2>/dev/null; }
total=0 survived=0
{
  while read -r name what; do
    name=${name%:}
    source_name=${name%-[0-9][0-9][0-9]}
    run="corpus-$name" good="good-$source_name"
    total=$((total + 1))
    status=$(cat "$out/runs/$run/status")
    end=$(report_value "$run" end) exit_code=$(report_value "$run" exit_code) frames=$(report_value "$run" frames)
    off=""
    for layer in $(report_value "$good" layers_on); do
      [[ " $(report_value "$run" layers_on) " == *" $layer "* ]] || off+=" $layer"
    done
    if [ "$status" = 0 ] && [ "$end" = program ] && [ "$exit_code" = 0 ]; then
      survived=$((survived + 1))
      verdict=survived
    else
      verdict="FAILED (status $status, end ${end:-none})"
    fi
    echo "$name: $verdict, $frames frames; stayed off:${off:- none}; $what"
  done <"$out/corpus/damage.txt"
} >"$out/summary.txt"
echo "damaged: $total templates, $survived survived" >>"$out/summary.txt"
cat "$out/summary.txt"
[ "$survived" = "$total" ]
