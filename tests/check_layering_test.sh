#!/usr/bin/env bash
# The layering check against small trees, each clean but for one planted
# fault, which the check must name; the clean tree must pass.
set -uo pipefail
check=$1/cmake/check_layering.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tree NAME: a clean tree of four rooms in $work/NAME.
tree() {
  local root=$work/$1
  mkdir -p "$root/src/base" "$root/src/jobs" "$root/src/editing" "$root/src/render"
  cat > "$root/src/README.md" <<'TABLE'
| folder | what lives there | may include |
|---|---|---|
| `src/base/` | the foundation | nothing |
| `src/jobs/` | background work | `base/` |
| `src/editing/` | algorithms | `base/`, `jobs/` |
| `src/render/` | the compositor | `base/`, `jobs/`, `editing/` |
TABLE
  echo '#pragma once' > "$root/src/base/num.hpp"
  printf '#include "base/num.hpp"\n' > "$root/src/jobs/job.hpp"
  printf '#include "jobs/job.hpp"\n' > "$root/src/editing/blur.hpp"
  printf '#include "editing/blur.hpp"\n#include "render/paint.hpp"\n' > "$root/src/render/paint.cpp"
  echo '#pragma once' > "$root/src/render/paint.hpp"
  printf '#include "render/paint.hpp"\n' > "$root/src/main.cpp"
}

failures=0
# expect NAME pass|fail [TEXT]: runs the check on tree NAME.
expect() {
  local out
  out=$(cmake -DSOURCE_DIR="$work/$1" "-DCORE_DIRS=base;jobs;editing;render" -P "$check" 2>&1)
  local code=$?
  if [[ $2 == pass && $code -ne 0 ]] || [[ $2 == fail && $code -eq 0 ]] ||
     [[ $2 == fail && -n ${3:-} && $out != *"$3"* ]]; then
    echo "FAILED: $1 should $2${3:+ naming '$3'}; the check said:"
    echo "$out"
    failures=$((failures + 1))
  fi
}

tree clean
expect clean pass

tree upward_from_bottom_room
printf '#include "jobs/job.hpp"\n' > "$work/upward_from_bottom_room/src/base/num.cpp"
expect upward_from_bottom_room fail "base/num.cpp: jobs/job.hpp"

tree upward_from_header
printf '#pragma once\n#include "render/paint.hpp"\n' > "$work/upward_from_header/src/editing/fill.hpp"
expect upward_from_header fail "editing/fill.hpp: render/paint.hpp"

tree rows_loop
sed -i 's/| `src\/editing\/` | algorithms | `base\/`, `jobs\/` |/| `src\/editing\/` | algorithms | `base\/`, `render\/` |/' \
  "$work/rows_loop/src/README.md"
expect rows_loop fail "loop"

tree top_file
echo '#pragma once' > "$work/top_file/src/result.hpp"
expect top_file fail "src/result.hpp"

tree folder_without_row
mkdir -p "$work/folder_without_row/src/render/text"
echo '#pragma once' > "$work/folder_without_row/src/render/text/font.hpp"
expect folder_without_row fail "src/render/text/ has no row"

tree gui_header_in_core
printf '#include "imgui.h"\n' > "$work/gui_header_in_core/src/render/panel.cpp"
expect gui_header_in_core fail "GUI"

if ((failures)); then
  echo "$failures of 7 cases failed"
  exit 1
fi
echo "7 passed, 0 failed"
