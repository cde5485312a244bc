#!/usr/bin/env bash
# Runs ctest in BUILD_DIR with every per-user and temporary folder pointed
# into a fresh folder under that build tree, so that no test reads or writes
# the settings, recovery files or temporary files of whoever runs it, and
# fails when the run left anything in /tmp or in the real home folder, or
# in its own temporary folder.
#
#   bash tests/run_hermetic.sh BUILD_DIR [ctest arguments...]
#
# MORV_HERMETIC_IGNORE: an extended regular expression of /tmp or home
# entries that other programs on a shared machine may create meanwhile.
# MORV_WINDOW_JOBS: how many window scripts run at once; by default half
# the processors this run may use, at least two. Each has its own X server
# and waits for the editor to draw what it sent before it looks, so that
# scripts side by side only take longer; a script rarely keeps a processor
# busy, but its editor, X server and screenshot tools take one in bursts.
set -euo pipefail
build=$(cd "$1" && pwd)
shift

real_home=${HOME:-}
area=$(mktemp -d "$build/test-env.XXXXXX")
trap 'rm -rf "$area"' EXIT
mkdir -p "$area/home" "$area/config" "$area/state" "$area/data" "$area/cache" "$area/tmp"
mkdir -m 700 "$area/runtime"

# Entries of /tmp and of the home folder's usual places, one a line: the X
# server's own sockets and locks (any display) are its business, and so are
# the compiler's temporary files of a build running beside the tests.
# The machine-wide temporary folder, whatever TMPDIR says.
shared_tmp=/tmp
listing() {
  find "$shared_tmp" -mindepth 1 -maxdepth 1 -printf '%P\n' 2> /dev/null |
    grep -Ev '^(\.X[0-9]+-lock|\.X11-unix|\.ICE-unix|\.XIM-unix|\.font-unix|\.Test-unix)$' |
    grep -Ev '^cc[A-Za-z0-9]{6}(\.[a-z]+)+$' | sed "s|^|$shared_tmp/|" || true
  if [[ -n $real_home && -d $real_home && $real_home != /tmp* ]]; then
    for d in "$real_home" "$real_home/.config" "$real_home/.local" "$real_home/.local/state" \
      "$real_home/.local/share" "$real_home/.cache"; do
      if [[ -d $d ]]; then find "$d" -mindepth 1 -maxdepth 1 -print 2> /dev/null; fi
    done
  fi
}
before=$(listing | sort)

cores=$(nproc)
slots=${MORV_WINDOW_JOBS:-$((cores / 2 > 2 ? cores / 2 : 2))}
cat > "$area/resources.json" << JSON
{"version": {"major": 1, "minor": 0},
 "local": [{"display": [{"id": "slots", "slots": $slots}]}]}
JSON

status=0
in_area() {
  (
    cd "$build"
    env HOME="$area/home" XDG_CONFIG_HOME="$area/config" XDG_STATE_HOME="$area/state" \
      XDG_DATA_HOME="$area/data" XDG_CACHE_HOME="$area/cache" XDG_RUNTIME_DIR="$area/runtime" \
      TMPDIR="$area/tmp" "$@"
  )
}
# The window scripts run after the other tests, not beside them: a script
# starved of frames by a full machine sees its clicks split and its waits
# run out. Among themselves they share the display slots.
# A phase with no test (the ThreadSanitizer build has no window scripts, a
# run may pick only some) is skipped; a run with no test at all fails.
count() { in_area ctest -N "$@" | sed -n 's/^Total Tests: //p'; }
other_tests=$(count -LE window "$@")
window_tests=$(count -L window "$@")
if [[ ${other_tests:-0} -gt 0 ]]; then
  in_area ctest -LE window "$@" || status=$?
fi
if [[ ${window_tests:-0} -gt 0 ]]; then
  # As many at once as there are display slots, whatever -j the caller gave
  # for the other tests: the slots are what bounds them.
  in_area ctest -L window --resource-spec-file "$area/resources.json" "$@" -j "$slots" || status=$?
fi
if [[ ${other_tests:-0} -eq 0 && ${window_tests:-0} -eq 0 ]]; then
  echo "No test was run in $build." >&2
  status=1
fi

after=$(listing | sort)
left=$(comm -13 <(echo "$before") <(echo "$after"))
if [[ -n ${MORV_HERMETIC_IGNORE:-} && -n $left ]]; then
  left=$(grep -Ev "$MORV_HERMETIC_IGNORE" <<< "$left" || true)
fi
if [[ -n $left ]]; then
  echo "The tests left these outside their folders:" >&2
  echo "$left" >&2
  status=1
fi
# Each test removes its own temporary folder.
leftovers=$(find "$area/tmp" -mindepth 1 -maxdepth 1 -print)
if [[ -n $leftovers ]]; then
  echo "The tests left these in their temporary folder:" >&2
  echo "$leftovers" >&2
  status=1
fi
exit $status
