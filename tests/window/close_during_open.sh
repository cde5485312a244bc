# A close asked while a heavy project opens ends the editor within a second:
# the open is cancelled at its next step and the exit waits for no other
# work. Two projects dropped on a fresh editor, each closed once the status
# line shows the open running: one stroke of a million points wandering over
# the page, and twenty thousand layers of small pictures.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

# The sanitizer builds run every step several times slower, their exit with
# its leak check too: the second is the optimised build's to hold.
BOUND_MS=1000
ldd "$BIN" 2> /dev/null | grep -E "lib[at]san" > /dev/null && BOUND_MS=5000

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
python3 "$(dirname "$0")/lib/heavy_project.py" stroke 1000000 "$WORK/scribble.json"
python3 "$(dirname "$0")/lib/heavy_project.py" layers 20000 "$WORK/layers.json"

# The open's progress on the status line, with its Cancel button.
opening() { grep -q $'^##morv_bottom\tOpen… · ' "$TRACE" 2> /dev/null && has "Cancel"; }

for project in scribble layers; do
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  "$DROP" "$WIN" $((ox + (cx0 + cx1) / 2)) $((oy + (cy0 + cy1) / 2)) "$WORK/$project.json" ||
    fail "the editor did not take the drop of $project"
  poll 120 opening || fail "the open of $project never showed its progress"
  now_us
  start=$NOW_US
  "$SEND_CLOSE" "$WIN"
  # Looked at every 10 ms, for a minute at most; a hung editor is ended.
  if ! timeout 60 tail --pid="$PID" -s 0.01 -f /dev/null; then
    kill -KILL "$PID" 2> /dev/null
    fail "$project: still running a minute after the close"
  fi
  now_us
  status=0
  wait "$PID" || status=$?
  took_ms=$(((NOW_US - start) / 1000))
  PID=
  ((status == 0)) || { tail -20 "$WORK/err.log" >&2; fail "$project: exit status $status"; }
  echo "$project: ended ${took_ms} ms after the close"
  ((took_ms <= BOUND_MS)) || fail "$project: ended ${took_ms} ms after the close (at most $BOUND_MS)"
  rm -f "$TRACE"
done
