# Without a display the runner fails with its description and status 1.
source "$(dirname "$0")/common.sh"
# No display at all, and a display that cannot be reached (an X server
# that is gone): an editor that drew nowhere would run on unseen, so each
# run is given 60 s at most.
for display in "" ":$((RANDOM % 1000 + 5000))"; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${display:+DISPLAY=$display} \
    timeout 60 "$BIN" > "$WORK/out" 2> "$WORK/err" || status=$?
  [[ $status -eq 1 ]] || fail "display '$display': status $status"
  grep -q '^Error: ' "$WORK/err" || fail "display '$display': stderr: $(cat "$WORK/err")"
done
echo "no display ok"
