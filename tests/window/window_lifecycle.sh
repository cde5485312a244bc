# The editor window opens at its size, draws something, sleeps while idle and
# ends cleanly (exit 0) when the window manager closes it; the recovery file
# of the question left unanswered stays as it was for the next start.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$HOME/.local/state/morvantine"
echo '{}' > "$HOME/.local/state/morvantine/recovery.json"
run_editor > "$WORK/out.log" 2> "$WORK/err.log" &
PID=$!
WIN=$(wait_window)
geometry=$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ {print $2}')
[[ "$geometry" == "1100x760" ]] || fail "geometry $geometry"

sleep 2
import -window "$WIN" "$WORK/shot.png"
colours=$(convert "$WORK/shot.png" -format '%k' info:)
deviation=$(convert "$WORK/shot.png" -format '%[fx:standard_deviation]' info:)
(( colours >= 3 )) || fail "only $colours colours"
awk -v d="$deviation" 'BEGIN { exit !(d > 0) }' || fail "blank screenshot"
if [[ -n "${MORV_SCREENSHOT:-}" ]]; then cp "$WORK/shot.png" "$MORV_SCREENSHOT"; fi

before=$(cpu_ticks "$PID")
sleep 5
after=$(cpu_ticks "$PID")
ticks_per_second=$(getconf CLK_TCK)
# Well under 0.2 s of processor time in 5 s of idling.
(( (after - before) * 10 < ticks_per_second * 2 )) || fail "idle cost $((after - before)) ticks"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
[[ "$(cat "$HOME/.local/state/morvantine/recovery.json")" == "{}" ]] ||
  fail "the clean exit changed the recovery file of an unanswered question"
echo "window lifecycle ok"
