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
  exec "$top/tools/watch.sh" "$manifest"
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

seconds=${MARQUEE_PREVIEW_SECONDS:-6}
preview=${MARQUEE_PREVIEW_PNG:-$top/build/preview.png}
wine "$exe" 2>"$top/build/play.log" &
player=$!
# The preview counts from the moment the player's window is on the screen
# (Wine's first start in a prefix can take a while). Its class is the
# executable's name, matched as it stands ("intro[1].exe" is no pattern).
waited=0
until xwininfo -root -children 2>/dev/null | grep -qF "(\"$(basename "$exe")\""; do
  if ! kill -0 $player 2>/dev/null || [ $waited -ge 600 ]; then
    echo "play: the player's window did not appear" >&2
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
sleep "$seconds"
import -window root "$preview"
kill $player 2>/dev/null || true
wineserver -k 2>/dev/null || true
echo "play: no display, so the intro ran ${seconds} s on a virtual screen; what it showed is in $preview"
