#!/usr/bin/env bash
# Fails when a test names a fixed path under /tmp: such a path exists, or is
# free, only on the machine that wrote it, and two runs at once share it.
# Temporary folders come from mktemp (TMPDIR). A path spelled only as data,
# never opened, says so with the words "not a real path" on its line or the
# line before.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
found=$(find tests -type f \( -name '*.sh' -o -name '*.c' -o -name '*.cpp' -o -name '*.hpp' \
  -o -name '*.h' -o -name '*.py' -o -name '*.json' -o -name '*.cmake' \) \
  ! -name check_tmp_paths.sh ! -name run_hermetic.sh -print0 | sort -z |
  xargs -0 awk 'FNR == 1 { prev = "" }
    /(^|[^A-Za-z0-9_.-])\/tmp([^A-Za-z0-9_.-]|$)/ && !/mktemp/ && !/not a real path/ &&
      prev !~ /not a real path/ { print FILENAME ":" FNR ": " $0 }
    { prev = $0 }')
if [[ -n $found ]]; then
  echo "Fixed paths under /tmp in the tests (use mktemp):" >&2
  echo "$found" >&2
  exit 1
fi
