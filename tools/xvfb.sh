# start_xvfb SIZE: starts Xvfb on a free display (Xvfb picks it and tells
# it on a pipe, so servers started side by side never race for one) with
# the given screen size, and prints the display name and the server's
# process id.
start_xvfb() {
  local size=${1:-1024x768} fifo pid number
  fifo=$(mktemp -u /tmp/marquee-xvfb-XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pid=$!
  read -r number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  echo ":$number $pid"
}
