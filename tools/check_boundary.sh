#!/usr/bin/env bash
# The platform boundary: the program logic in app/ and effects/ includes no
# platform header (no <name.h>, e.g. <windows.h> or <d3d9.h>) and none of the
# engine's private headers, which are the engine headers that include a
# platform header or another private header; the platform-free libraries
# beside the engine (geometry/, models/, hlsl/) include no platform header
# and no engine header at all. Prints each offending include as file:line
# and fails when there is one.
#
#   tools/check_boundary.sh [ROOT]     (default: the repository)
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Engine headers that reach a platform header, directly or through another
# engine header.
private=()
for header in engine/*.h; do
  grep -qE '^\s*#\s*include\s*<[^>]+\.h>' "$header" && private+=("$header")
done
changed=1
while [ $changed = 1 ]; do
  changed=0
  for header in engine/*.h; do
    [[ " ${private[*]} " == *" $header "* ]] && continue
    for p in "${private[@]}"; do
      if grep -qE "^\s*#\s*include\s*\"$p\"" "$header"; then
        private+=("$header")
        changed=1
        break
      fi
    done
  done
done

# Library headers the program logic may use: they name no platform.
# The music library's ModPlug interface decodes the music (app/music.cpp)
# the same way in both builds.
library='\s*#\s*include\s*<libmodplug/modplug\.h>'
# zlib inflates compressed X models (models/x_inflate.cpp, the authoring
# tool's reader).
libraries_beside='\s*#\s*include\s*<zlib\.h>'

status=0
while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    echo "$file:$line: platform header: $text"
    status=1
  done < <(grep -nE '^\s*#\s*include\s*<[^>]+\.h>' "$file" | grep -vE "^[0-9]+:$library" || true)
  for p in "${private[@]}"; do
    while IFS=: read -r line text; do
      echo "$file:$line: private engine header: $text"
      status=1
    done < <(grep -nE "^\s*#\s*include\s*\"$p\"" "$file" || true)
  done
done < <(find app effects \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    echo "$file:$line: platform header: $text"
    status=1
  done < <(grep -nE '^\s*#\s*include\s*<[^>]+\.h>' "$file" | grep -vE "^[0-9]+:$libraries_beside" || true)
  while IFS=: read -r line text; do
    echo "$file:$line: engine header in a platform-free library: $text"
    status=1
  done < <(grep -nE '^\s*#\s*include\s*"engine/' "$file" || true)
done < <(find geometry models hlsl \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

if [ $status = 0 ]; then
  echo "check_boundary: app/ and effects/ are platform-free (private engine headers: ${private[*]}); geometry/, models/ and hlsl/ stand without the engine"
fi
exit $status
