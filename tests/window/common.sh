# Shared by the window tests: a temporary HOME and helpers to wait for things.
set -euo pipefail
BIN=$1
SEND_CLOSE=$2
WORK=$(mktemp -d)
export HOME=$WORK/home
# The per-user folders then follow HOME, never the tester's own.
unset XDG_CONFIG_HOME XDG_STATE_HOME
mkdir -p "$HOME"
# Where the editor keeps the settings and the recovery file for this HOME.
CONFIG_DIR="$HOME/.config/morvantine"
STATE_DIR="$HOME/.local/state/morvantine"
trap 'rm -rf "$WORK"' EXIT
# Mesa, X11 and fontconfig keep allocations for the life of the process.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the editor with the arguments given, in place of the calling
# (background) subshell, so that $! is the editor's own process id. The software GL driver is loaded
# for the whole run: the GL library unloads it at exit otherwise, and the leak
# checker of the sanitizer build then cannot tell whose allocations remain.
run_editor() {
  local driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
  if [[ -e $driver ]]; then
    LD_PRELOAD=$driver ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" exec "$BIN" "$@"
  else
    exec "$BIN" "$@"
  fi
}

# Runs this script again under its own X server unless it already has one.
under_xvfb() {
  if [[ -z "${MORV_IN_XVFB:-}" ]]; then
    MORV_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${MORV_XVFB_SCREEN:-1280x800x24}" bash "$0" "$@"
  fi
}

wait_window() {
  local id
  id=$(timeout 30 xdotool search --sync --name '^Morvantine$' | head -1) || fail "no window"
  echo "$id"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
