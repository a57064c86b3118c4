# Sourced by the scripts that run Windows programs: the build tree's Wine
# prefix, and a display. Without DISPLAY an Xvfb server is started for the
# life of the calling script.
top=${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="$top/build/wine/0" WINEARCH=win32 WINEDEBUG=-all

# Starts Xvfb on a free display with the given screen size and prints the
# display name and the server's process id.
start_xvfb() {
  local size=${1:-1024x768} fifo pid number
  fifo=$(mktemp -u /tmp/marquee-xvfb-XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pid=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  echo ":$number $pid"
}

if [ -z "${DISPLAY:-}" ]; then
  read -r DISPLAY marquee_xvfb_pid < <(start_xvfb 1024x768)
  export DISPLAY
  trap 'kill $marquee_xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
fi
