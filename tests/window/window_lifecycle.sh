# The editor window opens at its size, draws something, sleeps while idle and
# ends cleanly (exit 0) when the window manager closes it; the recovery file
# of the question left unanswered stays as it was for the next start.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$HOME/.local/state/morvantine"
echo '{}' > "$HOME/.local/state/morvantine/recovery.json"
start_editor
geometry=$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ {print $2}')
[[ "$geometry" == "1100x760" ]] || fail "geometry $geometry"

# Drawn: at least three colours, not a blank window.
drawn() {
  colours=$(convert "$1" -format '%k' info:)
  deviation=$(convert "$1" -format '%[fx:standard_deviation]' info:)
  ((colours >= 3)) && awk -v d="$deviation" 'BEGIN { exit !(d > 0) }'
}
shot_until "$WORK/shot.png" 'drawn "$WORK/shot.png"' "$WIN"
if [[ -n "${MORV_SCREENSHOT:-}" ]]; then cp "$WORK/shot.png" "$MORV_SCREENSHOT"; fi

# Measured once the start-up work is over: less than 0.02 s of processor
# time in a second (a busy editor never gets there, and the measure below
# then fails).
poll 20 't0=$(cpu_ticks "$PID"); sleep 1; (($(cpu_ticks "$PID") - t0 < 2))' || true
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
