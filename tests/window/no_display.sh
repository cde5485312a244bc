# Without a display the runner fails with its description and status 1.
source "$(dirname "$0")/common.sh"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$BIN" > "$WORK/out" 2> "$WORK/err" || status=$?
[[ $status -eq 1 ]] || fail "status $status"
grep -q '^Error: ' "$WORK/err" || fail "stderr: $(cat "$WORK/err")"
echo "no display ok"
