#!/usr/bin/env bash
# Plays the shipped intro, or an author's intro from its manifest:
# installs what is missing, builds, and runs marquee.exe (or
# MARQUEE_PLAY_EXE) under Wine. With a manifest it is live: the intro plays
# again from the start whenever the manifest or a file it names changes
# (tools/watch.sh). With no DISPLAY it starts Xvfb, plays a few seconds and
# writes a preview picture of what was shown.
#
#   tools/play.sh [MANIFEST]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh" >/dev/null

headless=0
[ -z "${DISPLAY:-}" ] && headless=1
manifest=${1:-}
if [ -n "$manifest" ] && [ $headless = 0 ]; then
  exec "$top/tools/watch.sh" "$manifest" "${@:2}"
fi
source "$top/tools/wine-env.sh"

exe=${MARQUEE_PLAY_EXE:-$top/build/win32/marquee.exe}
if [ -n "$manifest" ]; then
  exe="$top/build/play-intro.exe"
  cp "$top/build/win32/marquee.exe" "$exe"
  "$top/build/native/marquee-pack" patch "$exe" "$manifest"
fi
if [ $headless = 0 ]; then
  exec wine "$exe"
fi

# The picture is taken once the show is fully lit: its fade from black is
# over and every layer has come in (marquee-pack check works out when), and
# a second more for the player's start-up.
lit=$("$top/build/native/marquee-pack" check --json "$exe" | sed -n 's/^  "lit_seconds": \([0-9.]*\),$/\1/p')
seconds=${MARQUEE_PREVIEW_SECONDS:-$(awk -v lit="${lit:-5}" 'BEGIN { printf "%.1f", lit + 1 }')}
preview=${MARQUEE_PREVIEW_PNG:-$top/build/preview.png}
wine "$exe" 2>"$top/build/play.log" &
player=$!
# The preview counts from the moment the player's window is on the screen
# (Wine's first start in a prefix can take a while). Its class is the
# executable's name, matched as it stands ("intro[1].exe" is no pattern).
waited=0 window=
# The player's largest window (it also has small helper windows of its own).
player_window() {
  xwininfo -root -children 2>/dev/null | grep -F "(\"$(basename "$exe")\"" |
    awk '{ if (match($0, /[0-9]+x[0-9]+\+/)) { split(substr($0, RSTART, RLENGTH - 1), size, "x");
           if (size[1] * size[2] > most) { most = size[1] * size[2]; id = $1 } } }
         END { if (most > 1) print id }'
}
until window=$(player_window) && [ -n "$window" ]; do
  if ! kill -0 $player 2>/dev/null || [ $waited -ge 600 ]; then
    echo "play: the player's window did not appear" >&2
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
sleep "$seconds"
# The player's window alone, not the whole virtual screen (found again: the
# first window it opens need not be the one it shows).
window=$(player_window)
import -window "$window" "$preview"
kill $player 2>/dev/null || true
wineserver -k 2>/dev/null || true
echo "play: no display, so the intro ran ${seconds} s on a virtual screen; its window then is in $preview"
