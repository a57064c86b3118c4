#!/usr/bin/env bash
# Plays a web page's folder (marquee-pack web) scripted in Debian's
# headless Chromium, WebGL 2 on its software renderer, at a 1024 x 768
# viewport (the size of the test screens): index.html?start with each script line as an e= parameter.
# What the run writes (frames, music.wav, report.txt) lands in OUT, as
# the capture tool's --out. Ends once the report has come, or after LIMIT
# seconds (status 1).
#
#   run_page.sh PAGE_DIR --out OUT [-e LINE]... [--limit SECONDS]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
page=$1 out=
shift
limit=270 query=start
urlencode() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }
while [ $# -gt 0 ]; do
  case $1 in
    -e) query+="&e=$(urlencode "$2")"; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    *) echo "run_page: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$out" ] || { echo "run_page: no --out" >&2; exit 2; }
mkdir -p "$out"
profile=$(mktemp -d)
exec 3< <(python3 "$here/page_server.py" "$page" "$out" --limit "$limit" 2>"$out/server.log"; echo "served $?")
read -r port <&3
if ! [[ $port =~ ^[0-9]+$ ]]; then
  echo "run_page: the page server did not start" >&2
  rm -rf "$profile"
  exit 1
fi
# Headless Chromium's viewport is 143 pixels lower than its window (measured
# with innerHeight): a window of 1024 x 911 has a viewport of 1024 x 768,
# the test screen's size, to which a larger show is cut.
setsid chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
  --autoplay-policy=no-user-gesture-required --window-size=1024,911 --user-data-dir="$profile" \
  --no-first-run --disable-background-timer-throttling --disable-renderer-backgrounding \
  --enable-logging=stderr --v=0 "http://127.0.0.1:$port/index.html?$query" >"$out/browser.log" 2>&1 &
browser=$!
read -r _ status <&3
# The browser's process group, while the browser leads it: a browser that
# ended by itself has been reaped, and its number may be another's now.
if [ "$(ps -o pgid= -p "$browser" 2>/dev/null | tr -d ' ')" = "$browser" ] &&
   grep -qa chromium "/proc/$browser/cmdline" 2>/dev/null; then
  kill -- -"$browser" 2>/dev/null
fi
wait "$browser" 2>/dev/null
rm -rf "$profile"
# The page's console lines, for a reader of a failed run.
grep -o 'CONSOLE[^"]*"[^"]*"' "$out/browser.log" | sed 's/^[^"]*"//; s/"$//' >"$out/console.log" || true
exit "$status"
