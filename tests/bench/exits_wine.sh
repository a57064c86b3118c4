#!/usr/bin/env bash
# Exits: starts and ends a small show COUNT times (default 1,000) through
# the capture tool under Wine and prints every run that did not end
# cleanly: an exit status other than 0 (139 when the process died of a
# segmentation fault, 137 when Wine's server killed a process that did not
# finish exiting within about half a second of its last thread's end), a
# run whose program did not get to its own end (the capture tool's report
# with its exit code; another program's last line `ended`), or a crash
# message of the C library or of Wine in its output. The runs are made the way the test command's
# Wine runs meet the fault: JOBS prefixes side by side (default 4), each
# with its own X screen and a Wine server kept running, on the four ending
# examples, undamaged and damaged (tools/damage, 20 copies each), each
# taking an ESC after the pre-roll and ending through its exit sequence,
# while LOAD busy loops (default 4) load the machine. Prints figures;
# asserts nothing; stopped early (INT, TERM), it prints the figures of the
# runs done so far. Run after tools/build.sh.
#
#   tests/bench/exits_wine.sh [-j JOBS] [-l LOAD] [-p PROGRAM]... [-o DIR] [COUNT]
#
# PROGRAM is the capture tool (default; any file of that name, such as a
# copy of an older build) or another Windows program that ends by itself
# and prints `ended` last, with its arguments (-p "build/win32/bare-exit.exe leave dis": a bare
# Direct3D 9, DirectInput and DirectSound program that leaves everything
# alive at its end, or with `release` releases it first). Given several
# times, the runs take the programs in turn (COUNT runs each, the capture
# tools on the same templates), so that they meet the same load, and the
# figures are given for each. The prefixes are copies of the player's made
# for the run and deleted when it ends (about 600 MB each): PREFIX-N,
# PREFIX from MARQUEE_WINE_PREFIX (default build/wine/bench), so that two
# benchmarks can go side by side. The runs' files are in DIR (default
# build/bench/exits).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=4 load=4 programs=() out="$top/build/bench/exits"
while getopts "j:l:p:o:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    l) load=$OPTARG ;;
    p) programs+=("$OPTARG") ;;
    o) out=$OPTARG ;;
    *) echo "usage: tests/bench/exits_wine.sh [-j JOBS] [-l LOAD] [-p PROGRAM]... [-o DIR] [COUNT]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
count=${1:-1000}
[ ${#programs[@]} -gt 0 ] || programs=("$top/build/win32/marquee-capture.exe")
runs=$((count * ${#programs[@]}))
is_capture() { [ "$(basename "${1%% *}")" = marquee-capture.exe ]; }
source "$top/tools/xvfb.sh"
export WINEARCH=win32 WINEDEBUG=-all

rm -rf "$out"
mkdir -p "$out/good" "$out/runs"
for manifest in "$top"/examples/ending-*/manifest.toml; do
  "$top/build/native/marquee-pack" build "$manifest" -o "$out/good/$(basename "$(dirname "$manifest")").bin" >/dev/null
done
effects=()
for effect in "$top"/tests/hlsl/corpus/*.fx; do effects+=(--effect "$effect"); done
"$top/build/native/marquee-damage" "$out/corpus" 20 "$out"/good/*.bin "${effects[@]}" >/dev/null
templates=("$out"/good/*.bin "$out"/corpus/*.bin)

prefix_base=${MARQUEE_WINE_PREFIX:-$top/build/wine/bench}

# The load: busy loops for the whole run. Whatever way the run ends, the
# loops and the workers are stopped and the prefixes deleted.
busy=() workers=()
for _ in $(seq "$load"); do
  (while :; do :; done) &
  busy+=($!)
done
clean_up() {
  kill ${busy[*]} ${workers[*]} 2>/dev/null || true
  wait 2>/dev/null || true
  for slot in $(seq 0 $((jobs - 1))); do
    WINEPREFIX="$prefix_base-$slot" wineserver -k 2>/dev/null || true
    [ ! -f "$out/xvfb-$slot" ] || kill "$(cat "$out/xvfb-$slot")" 2>/dev/null || true
    rm -f "$out/xvfb-$slot"
    rm -rf "$prefix_base-$slot" "$prefix_base-$slot.part"
  done
}
trap clean_up EXIT

# The runs go in their order, each to the next worker free, so that the
# programs keep taking turns however long each one's run lasts.
echo 0 >"$out/next"
next_run() {
  local n
  {
    flock 9
    n=$(cat "$out/next")
    echo $((n + 1)) >"$out/next"
  } 9>"$out/next.lock"
  echo "$n"
}

# One worker a prefix, each with an X screen of its own.
run_worker() {
  local slot=$1 prefix="$prefix_base-$1" display pid home n
  rm -rf "$prefix"
  cp -a "$top/build/wine/play" "$prefix"
  home="$prefix/home"
  mkdir -p "$home"
  printf 'pcm.!default { type file; slave.pcm "null"; file "%s/sound.raw"; format "raw" }\n' "$home" >"$home/.asoundrc"
  read -r display pid < <(start_xvfb 1024x768)
  echo "$pid" >"$out/xvfb-$slot"
  export DISPLAY=$display WINEPREFIX="$prefix" HOME="$home"
  wineserver -k 2>/dev/null || true
  wineserver -p
  while n=$(next_run) && [ "$n" -lt "$runs" ]; do
    local run="$out/runs/$n" status=0 program=${programs[$((n % ${#programs[@]}))]} command
    read -r -a command <<<"$program"
    mkdir -p "$run"
    echo "$program" >"$run/program"
    if is_capture "$program"; then
      local template=${templates[$((n / ${#programs[@]} % ${#templates[@]}))]}
      echo "$template" >"$run/template"
      command+=(--template "$template" --out "$run" -e "key 240 down ESC" -e "stop 2400")
    fi
    timeout 120 wine "${command[@]}" >"$run/stdout" 2>"$run/stderr" </dev/null || status=$?
    echo "$status" >"$run/status"
  done
  wineserver -k 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
}
# The runs that did not end cleanly, and the figures of each program, over
# the runs that ended (all of them, or those done when the benchmark was
# stopped: the programs take their turns, so each has about as many).
print_figures() {
  local crash_pattern='double free|corrupt|malloc|free\(\)|munmap_chunk|Segmentation|Aborted|core dumped|Unhandled|page fault|assertion|stack smashing'
  local p program finished crashes statuses killed faulted messages incomplete n run status said complete
  echo "exits: $count runs of each program, $jobs side by side, $load busy loops, $(($(date +%s) - start)) s"
  for p in $(seq 0 $((${#programs[@]} - 1))); do
    program=${programs[$p]}
    finished=0 crashes=0 statuses=0 killed=0 faulted=0 messages=0 incomplete=0
    for n in $(seq "$p" "${#programs[@]}" $((runs - 1))); do
      run="$out/runs/$n"
      [ -f "$run/status" ] || continue
      finished=$((finished + 1))
      status=$(cat "$run/status")
      said=$(grep -E -i "$crash_pattern" "$run/stderr" 2>/dev/null | head -3 || true)
      # Complete: the program itself got to its end (the capture tool's
      # report with its exit code, another program's last line `ended`).
      complete=yes
      if is_capture "$program"; then
        grep -q '^exit_code 0$' "$run/report.txt" 2>/dev/null || complete=no
      else
        [ "$(tail -n 1 "$run/stdout" 2>/dev/null | tr -d '\r')" = ended ] || complete=no
      fi
      [ "$status" = 0 ] && [ -z "$said" ] && [ $complete = yes ] && continue
      crashes=$((crashes + 1))
      [ "$status" = 0 ] || statuses=$((statuses + 1))
      [ "$status" = 137 ] && killed=$((killed + 1))
      [ "$status" = 139 ] && faulted=$((faulted + 1))
      [ -z "$said" ] || messages=$((messages + 1))
      [ $complete = yes ] || incomplete=$((incomplete + 1))
      echo "  run $n ($(basename "${program%% *}")${program#"${program%% *}"}): status $status, complete: $complete$(
        [ -f "$run/template" ] && echo ", $(basename "$(cat "$run/template")")")"
      [ -z "$said" ] || sed 's/^/      /' <<<"$said"
    done
    echo "exits: $program: $crashes of $finished did not end cleanly ($statuses with an exit status other than 0: $faulted 139, $killed 137; $messages with a crash message; $incomplete not complete)"
  done
}

start=$(date +%s)
# Stopped early (INT, TERM): the figures of the runs done so far.
trap 'kill ${workers[*]} 2>/dev/null || true; print_figures; exit 130' INT TERM
for slot in $(seq 0 $((jobs - 1))); do
  run_worker "$slot" &
  workers+=($!)
done
wait "${workers[@]}"
print_figures
