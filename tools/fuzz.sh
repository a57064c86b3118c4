#!/usr/bin/env bash
# Fuzzes every reader of outside content that runs without a device
# (tests/fuzz): builds the fuzz tree with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), makes the seeds from the shipped intro, the
# examples, the model fixtures and the effect corpus, runs each target's
# kept findings (tests/fuzz/regressions/NAME) and then fuzzes it for
# SECONDS. A crash, leak or hang fails the run; its input is in
# build/fuzz32/artifacts/NAME. The corpus grows in build/fuzz32/corpus/NAME
# from run to run.
#
#   tools/fuzz.sh [-j JOBS] [-k] [-w 32|64] [SECONDS] [TARGET...]
#
# (default: 10 seconds, every target, one after the other). -j runs JOBS
# targets at once, one core each; -k keeps going past a fault (libFuzzer's
# fork mode with one worker: every fault found is written to the artifacts
# and the run goes on). The targets are 32-bit programs (build/fuzz32), as
# the player runs this code: a sum of template values in size_t wraps
# there. -w 64 fuzzes the 64-bit build instead (build/fuzz), as the
# authoring tool runs on a 64-bit machine. The long run, an hour a target,
# all ten at once:
#
#   tools/fuzz.sh -j 10 -k 3600
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
jobs=1 keep_going=0 width=32
while getopts "j:kw:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    k) keep_going=1 ;;
    w) width=$OPTARG ;;
    *) echo "usage: tools/fuzz.sh [-j JOBS] [-k] [-w 32|64] [SECONDS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:-10}
shift || true
case $width in
  32) fuzz="$top/build/fuzz32" toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/linux-i386.cmake") ;;
  64) fuzz="$top/build/fuzz" toolchain=() ;;
  *) echo "fuzz: -w takes 32 or 64" >&2; exit 2 ;;
esac
# The fuzz tree compiles the music library from the sources setup fetches.
[ -f "$top/build/deps/src/libopenmpt/libopenmpt/libopenmpt_impl.cpp" ] || "$top/tools/setup.sh"

cmake -S "$top" -B "$fuzz" -DMARQUEE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" >/dev/null
cmake --build "$fuzz" -j"$(nproc)" >/dev/null

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd "$fuzz/fuzz" && ls fuzz_*))

# Seeds: the blocks of the shipped intro and every example.
blocks=()
mkdir -p "$fuzz/blocks"
for manifest in "$top/content/manifest.toml" "$top"/examples/*/manifest.toml; do
  name=$(basename "$(dirname "$manifest")")
  "$top/build/native/marquee-pack" build "$manifest" -o "$fuzz/blocks/$name.bin" >/dev/null
  blocks+=("$fuzz/blocks/$name.bin")
done
"$fuzz/fuzz/make_seeds" "$fuzz/seeds" "${blocks[@]}"
mkdir -p "$fuzz/seeds/fuzz_manifest"
cp "$top/content/manifest.toml" "$fuzz/seeds/fuzz_manifest/content.toml"
for manifest in "$top"/examples/*/manifest.toml; do
  cp "$manifest" "$fuzz/seeds/fuzz_manifest/$(basename "$(dirname "$manifest")").toml"
done
# The effect compiler's: the corpus of effects and any effect shipped with
# the intro or an example; the whole compiler's take a first byte that
# picks the profile, one seed a profile.
# (each file once: the corpus links to some of the shipped ones; seeds are
# named by their place, since examples may share a file name).
mapfile -t effects < <(realpath "$top"/tests/hlsl/corpus/*.fx $(find "$top/content" "$top/examples" -name '*.fx') | sort -u)
seed_name() { realpath --relative-to="$top" "$1" | tr / -; }
for phase in preprocess parse check texture; do
  mkdir -p "$fuzz/seeds/fuzz_hlsl_$phase"
  for effect in "${effects[@]}"; do cp "$effect" "$fuzz/seeds/fuzz_hlsl_$phase/$(seed_name "$effect")"; done
done
mkdir -p "$fuzz/seeds/fuzz_hlsl_compile"
for effect in "${effects[@]}"; do
  for profile in 0 1 2 3 4 5 6 7 8 9; do
    { printf "\\$(printf %03o "$profile")"; cat "$effect"; } >"$fuzz/seeds/fuzz_hlsl_compile/$(seed_name "$effect")-$profile"
  done
done
# The pictures': the shipped intro's small ones beside make_seeds' one of
# each format.
for picture in "$top"/content/*.png; do
  [ "$(stat -c %s "$picture")" -lt 20000 ] && cp "$picture" "$fuzz/seeds/fuzz_pictures/"
done
# The module's: the shipped intro's.
mkdir -p "$fuzz/seeds/fuzz_music"
cp "$top"/content/music/* "$fuzz/seeds/fuzz_music/"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
# Fuzzes one target: its kept findings, then SECONDS of fuzzing; one line
# of figures, or the fault.
fuzz_target() {
  local target=$1
  local corpus="$fuzz/corpus/$target" artifacts="$fuzz/artifacts/$target/" regressions="$top/tests/fuzz/regressions/$target"
  local log="$fuzz/$target.log"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$fuzz/fuzz/$target" -timeout=10 "$regressions"/* >"$fuzz/$target.regressions.log" 2>&1; then
      echo "fuzz: $target fails on a kept finding; see $fuzz/$target.regressions.log" >&2
      return 1
    fi
  fi
  local mode=()
  [ $keep_going = 0 ] || mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  if ! "$fuzz/fuzz/$target" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$fuzz/seeds/$target" >"$log" 2>&1; then
    echo "fuzz: $target found a fault; the input is in $artifacts, the log in $log" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
  local execs faults
  if [ $keep_going = 0 ]; then
    execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  else
    execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  fi
  faults=$(ls "$artifacts" | wc -l)
  echo "fuzz: $target: $execs runs in ${seconds} s, $(grep -o 'cov: [0-9]*' "$log" | tail -1)," \
    "corpus $(ls "$corpus" | wc -l), faults $faults"
  [ "$faults" = 0 ] || [ $keep_going = 0 ] || { echo "fuzz: $target's faults are in $artifacts" >&2; return 1; }
}

status=0
running=0
for target in "${targets[@]}"; do
  if [ "$jobs" -le 1 ]; then
    fuzz_target "$target" || status=1
    continue
  fi
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
