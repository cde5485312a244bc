# A drag on the canvas with the Brush as a user makes it: the stroke shows
# while the button is held, stays after the release in the brush colour, and
# Ctrl+Z takes it away again. The pointer is moved with XTEST over the window
# (there is no window manager, so the keyboard follows the pointer). Slow
# frames do not lose the stroke. With MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

# expect_path FILE COLOUR WHAT [PARTS]: the path's points at 1/PARTS, 2/PARTS
# and 3/PARTS of the way (quarters by default) are near COLOUR.
expect_path() {
  local file=$1 colour=$2 what=$3 parts=${4:-4} x y
  for ((i = 1; i < 4; i++)); do
    x=$((X0 + (X1 - X0) * i / parts))
    y=$((Y0 + (Y1 - Y0) * i / parts))
    near "$file" "$x" "$y" $colour ||
      fail "$what: pixel ($x, $y) is $(pixel "$file" "$x" "$y"), not near $colour"
  done
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && grep -q "Strokes : 0" "$TRACE"'
read_canvas
# A straight drag across the middle third of the canvas, in screen points.
X0=$((ox + cx0 + (cx1 - cx0) / 3))
Y0=$((oy + cy0 + (cy1 - cy0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
Y1=$((oy + cy0 + (cy1 - cy0) / 2))
PAGE="250 250 252"
INK="20 20 30"

shot 0-before.png
expect_path "$SHOTS/0-before.png" "$PAGE" "before the stroke"

xdotool mousemove "$X0" "$Y0"
wait_idle
xdotool mousedown 1
wait_idle
# Steps well beyond the 6-point drag threshold, one frame's worth apart.
STEPS=12
for ((i = 1; i <= STEPS; i++)); do
  xdotool mousemove $((X0 + (X1 - X0) * i / STEPS)) $((Y0 + (Y1 - Y0) * i / STEPS))
  sleep 0.05
done
shot 1-held.png
expect_path "$SHOTS/1-held.png" "$INK" "the live stroke"
grep -q "Strokes : 0" "$TRACE" || fail "a stroke was added before the release"

xdotool mouseup 1
wait_for 'grep -q "Strokes : 1" "$TRACE"'
shot 2-released.png
expect_path "$SHOTS/2-released.png" "$INK" "after the release"

xdotool key ctrl+z
wait_for 'grep -q "Strokes : 0" "$TRACE"'
shot 3-undone.png
expect_path "$SHOTS/3-undone.png" "$PAGE" "after the undo"

# Slow frames, made by stopping the editor: one takes in the press and the
# whole drag, then another the press, the drag and the release. Each time
# the stroke runs from where the press was; with the release at once, the
# stabiliser's one step covers half the way (its first eighths are checked).
frozen_drag() {
  xdotool mousemove "$X0" "$Y0"
  wait_idle
  kill -STOP "$PID"
  xdotool mousedown 1
  for ((i = 1; i <= STEPS; i++)); do
    xdotool mousemove $((X0 + (X1 - X0) * i / STEPS)) $((Y0 + (Y1 - Y0) * i / STEPS))
  done
  [[ $1 == held ]] || xdotool mouseup 1
  kill -CONT "$PID"
  if [[ $1 == held ]]; then
    wait_idle
    xdotool mouseup 1
  fi
  wait_for 'grep -q "Strokes : 1" "$TRACE"'
  shot "4-frozen-$1.png"
  expect_path "$SHOTS/4-frozen-$1.png" "$INK" "a drag taken in by one frame ($1)" "$2"
  xdotool key ctrl+z
  wait_for 'grep -q "Strokes : 0" "$TRACE"'
}
frozen_drag held 4
frozen_drag released 8

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "draw stroke ok"
