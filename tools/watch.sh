#!/usr/bin/env bash
# Live edit: plays the intro of a manifest in a window and, whenever the
# manifest or a file it names changes, builds it again and plays it on from
# the moment the show had reached when the file changed (the frames before
# it run unshown, a second of show in 0.01 to 0.02 s). The next run always
# waits ready, Wine and the system's Direct3D, sound and input started, so
# that a change costs the intro's own start-up and its frames to the
# moment; the last intro stays on the screen until the new one's first
# frame is there (frozen meanwhile, so that both do not share the machine).
# A manifest that does not build, or an intro that ends before its first
# frame, leaves the last intro playing and says why; once the new intro
# plays, the faults `marquee-pack check` finds are shown. A show that ends
# (ESC) plays again at the next change, from the moment it was asked to
# end. Ctrl+C stops.
#
#   tools/watch.sh MANIFEST [--from SECONDS] [--only LAYERS] [--without LAYERS]
#
# --from starts the first run at that moment (seconds from the program's
# start); --only and --without show some layers alone or leave some out
# (marquee-pack's layer names: pager,scroller1).
#
# The intro runs in the capture tool's live mode (marquee-capture.exe
# --live: the player's program code, keyboard, mouse and sound, with a
# clock that can start at a moment), since the player itself always starts
# at the beginning. Needs a display and both builds (tools/play.sh MANIFEST
# sets them up and calls this). It runs in the manifest's folder, where the
# player looks for the texture files a model names, in WINEPREFIX or else
# the player's prefix (build/wine/play).
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: tools/watch.sh MANIFEST [--from SECONDS] [--only LAYERS] [--without LAYERS]" >&2; exit 2; }
[ $# -ge 1 ] || usage
manifest_arg=$1
shift
from=0
layers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --from) [ $# -ge 2 ] || usage; from=$2; shift 2 ;;
    --only | --without) [ $# -ge 2 ] || usage; layers+=("$1" "$2"); shift 2 ;;
    *) usage ;;
  esac
done
[ -f "$manifest_arg" ] || { echo "watch: no manifest $manifest_arg" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "watch: no display (marquee-pack preview shows an intro without one)" >&2; exit 2; }
manifest=$(realpath "$manifest_arg")
folder=$(dirname "$manifest")
pack="$top/build/native/marquee-pack"
capture="$top/build/win32/marquee-capture.exe"
export WINEPREFIX=${WINEPREFIX:-$top/build/wine/play} WINEARCH=win32 WINEDEBUG=-all

work=$(mktemp -d /tmp/marquee-watch-XXXXXX)
exe="$work/intro.exe"
runs=0
player=  # the run on the screen: its process and its number
shown=
spare=   # the run waiting in standby for the next start
ready=

end_run() {
  [ -n "$1" ] || return 0
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
trap 'end_run "$player"; end_run "$spare"; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# The next run waits in standby (Wine, the program and its Direct3D,
# DirectInput and DirectSound objects started) until it is told the moment
# to start at; only then does it read the intro. A change then costs the
# intro's own start-up and its frames up to the moment, not Wine's.
start_spare() {
  runs=$((runs + 1))
  ready=$runs
  (cd "$folder" && exec wine "$capture" --standby "$work/go-$ready" --template "$exe" --live \
    --moment "$work/moment-$ready" --out "$work/run-$ready") >"$work/wine-$ready.log" 2>&1 &
  spare=$!
}

# The manifest and every file it names, with their sizes and times (or
# what stat says of a missing one): any change to them changes this text.
# The files are listed again when the manifest changes.
files=()
list_files() {
  mapfile -t files < <("$pack" files "$manifest" 2>/dev/null)
}
stamp() { stat -c '%n %s %.9Y' -- "$manifest" "${files[@]}" 2>&1; }
# The newest time in a stamp: when the change was saved.
saved_at() { awk '$NF ~ /^[0-9.]+$/ && $NF > newest { newest = $NF } END { printf "%.3f", newest }' <<<"$1"; }

build() {
  cp "$top/build/win32/marquee.exe" "$work/next.exe"
  if ! "$pack" patch "$work/next.exe" "$manifest" "${layers[@]}"; then
    [ -n "$player" ] && echo "watch: not built; the last intro plays on" || echo "watch: not built"
    return 1
  fi
  mv "$work/next.exe" "$exe"
  return 0
}

show_faults() {
  "$pack" check "$manifest" | grep -E '^warning: |  fault  ' | sed 's/^/check: /'
}

# Starts the built intro at the moment `from` in the standby run; once its
# first frame is on the screen the run shown so far ends, and it says how
# long after `since` (a time in seconds: the change saved) that was. A run
# that ends before its first frame leaves the last intro playing.
start_player() {
  local since=$1 waited=0 moment="$work/moment-$ready"
  echo "from $from" >"$work/go.new" && mv "$work/go.new" "$work/go-$ready"
  [ -n "$player" ] && kill -STOP "$player" 2>/dev/null
  while [ ! -s "$moment" ] && kill -0 "$spare" 2>/dev/null && [ $waited -lt 1200 ]; do
    sleep 0.01
    waited=$((waited + 1))
  done
  if ! kill -0 "$spare" 2>/dev/null && [ ! -s "$moment" ]; then
    wait "$spare" 2>/dev/null
    # What the capture tool said, and the message boxes the intro raised.
    grep -aE '^(marquee-capture: |error_box )' "$work/wine-$ready.log" | sed 's/^/watch: /'
    if [ -n "$player" ]; then
      kill -CONT "$player" 2>/dev/null
      echo "watch: the intro ended before its first frame; the last intro plays on"
    else
      echo "watch: the intro ended before its first frame"
    fi
    show_faults &
  else
    end_run "$player"
    player=$spare shown=$ready
    if [ -s "$moment" ]; then
      awk -v now="$(date +%s.%N)" -v since="$since" -v manifest="$manifest" -v from="$from" 'BEGIN {
        printf "watch: playing %s from %s s, on the screen %.2f s after the change (Ctrl+C stops)\n", manifest, from, now - since }'
    else
      echo "watch: playing $manifest from $from s (Ctrl+C stops)"
    fi
    show_faults &
  fi
  start_spare
}

list_files
last=$(stamp)
start_spare
build && start_player "$(date +%s.%N)"
while sleep 0.05; do
  now=$(stamp)
  if [ "$now" != "$last" ]; then
    seen=$(date +%s.%N)
    [ "${now%%$'\n'*}" != "${last%%$'\n'*}" ] && list_files && now=$(stamp)
    last=$now
    echo "watch: a file changed"
    # The save's own time, unless the clock of the file's folder is off.
    since=$(awk -v saved="$(saved_at "$now")" -v seen="$seen" 'BEGIN {
      print (saved <= seen && saved > seen - 5) ? saved : seen }')
    if build; then
      [ -n "$shown" ] && [ -s "$work/moment-$shown" ] && from=$(head -n 1 "$work/moment-$shown")
      start_player "$since"
    fi
  fi
  if [ -n "$player" ] && ! kill -0 "$player" 2>/dev/null; then
    wait "$player" 2>/dev/null
    player=
    echo "watch: the show ended; it plays again when a file changes"
  fi
done
