#!/usr/bin/env bash
# The boundary check on small trees: a platform header, and a private engine
# header reached through another engine header, are each named with their
# file, and so is an engine header in a platform-free library; a clean
# tree, which may use the module player's library header, passes.
set -euo pipefail

check=$1
tree=$(mktemp -d /tmp/marquee-boundary-XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/app" "$tree/effects/text" "$tree/engine" "$tree/models"
printf '#include <windows.h>\n' >"$tree/engine/device.h"
printf '#include "engine/device.h"\n' >"$tree/engine/wrapper.h"
printf '#include <cstdint>\n#include <libmodplug/modplug.h>\n#include "engine/public.h"\n' >"$tree/app/clean.cpp"
printf '#pragma once\n#include <vector>\n' >"$tree/engine/public.h"
printf '#include <cstddef>\n#include "geometry/shapes.h"\n' >"$tree/models/reader.cpp"

"$check" "$tree" >/dev/null || { echo "a clean tree failed"; exit 1; }

printf '#include "engine/wrapper.h"\n' >"$tree/effects/text/uses_wrapper.h"
printf '\n#include <d3d9.h>\n' >"$tree/app/uses_d3d.cpp"
printf '#include "engine/public.h"\n' >"$tree/models/uses_engine.h"
if output=$("$check" "$tree"); then
  echo "the check passed a tree that breaks the boundary"
  exit 1
fi
grep -q '^effects/text/uses_wrapper.h:1: private engine header' <<<"$output" || { echo "$output"; exit 1; }
grep -q '^app/uses_d3d.cpp:2: platform header' <<<"$output" || { echo "$output"; exit 1; }
grep -q '^models/uses_engine.h:1: engine header in a platform-free library' <<<"$output" || { echo "$output"; exit 1; }
echo "boundary check test: passed"
