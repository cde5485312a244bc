# The element keys as a user presses them: a Brush stroke is selected with V
# and a click, duplicated with Ctrl+D (the copy 12 px down and right), copied
# and pasted, deleted with Delete; with the layer name field focused Ctrl+X
# and Delete leave the elements alone; Ctrl+= and Ctrl+0 step and reset the
# zoom. With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

# click X Y: a press and release at a screen point, a frame apart.
click() {
  xdotool mousemove "$1" "$2"
  wait_idle
  firm_click
  wait_idle
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
# The page starts fitted to the window; at 100 % a document pixel is a
# screen pixel.
xdotool key ctrl+0
wait_for "has $'##morv_top\t100 %'"
read_canvas
# A level stroke across the middle third.
X0=$((ox + cx0 + (cx1 - cx0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
Y=$((oy + cy0 + (cy1 - cy0) / 2))
XM=$(((X0 + X1) / 2))
PAGE="250 250 252"
INK="20 20 30"

xdotool mousemove "$X0" "$Y"
wait_idle
xdotool mousedown 1
wait_idle
for ((i = 1; i <= 12; i++)); do
  xdotool mousemove $((X0 + (X1 - X0) * i / 12)) "$Y"
  sleep 0.05
done
xdotool mouseup 1
strokes 1

xdotool key v
wait_for "has 'Select · '"
# The tool's options bar has its own height, so the canvas (and the page with
# it) may have moved: follow its top left corner.
wait_idle
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r nx0 ny0 _ _ <<< "$(traced canvas)"
X0=$((X0 + ${nx0%.*} - cx0)) X1=$((X1 + ${nx0%.*} - cx0))
Y=$((Y + ${ny0%.*} - cy0)) XM=$((XM + ${nx0%.*} - cx0))
cx0=${nx0%.*} cy0=${ny0%.*}
click "$XM" "$Y"
xdotool key ctrl+d
strokes 2
shot 1-duplicated.png
# Looked at a sixth of the stroke left of its middle: the selected copy's
# rotation stem and lower handle stand over its own middle, which moves with
# where a loaded editor took the stroke's last point.
XL=$((XM - (X1 - X0) / 6))
expect_colour "$SHOTS/1-duplicated.png" "$XL" "$Y" "$INK" "the original"
expect_colour "$SHOTS/1-duplicated.png" $((XL + 12)) $((Y + 12)) "$INK" "the copy"
expect_colour "$SHOTS/1-duplicated.png" "$XL" $((Y + 24)) "$PAGE" "below the copy"

xdotool key ctrl+c
wait_idle
xdotool key ctrl+v
wait_for "has 'Pasted.'"
strokes 3
shot 2-pasted.png
expect_colour "$SHOTS/2-pasted.png" $((XM + 28)) $((Y + 28)) "$INK" "the pasted copy"

xdotool key Delete
strokes 2
shot 3-deleted.png
expect_colour "$SHOTS/3-deleted.png" $((XM + 28)) $((Y + 28)) "$PAGE" "where the paste was"

# The layer name field holds the keys: nothing is cut or deleted.
click "$XM" "$Y"
read -r nx0 ny0 nx1 ny1 <<< "$(traced active_layer_name)"
click $((ox + ${nx0%.*} + 20)) $((oy + (${ny0%.*} + ${ny1%.*}) / 2))
xdotool key ctrl+x
xdotool key Delete
shot 4-name-field.png
expect_colour "$SHOTS/4-name-field.png" "$XM" "$Y" "$INK" "the stroke under the name field's keys"

# Back on the canvas, away from the strokes: the zoom keys. The editor takes
# its input in order, so once the zoom shows, the name field's keys have been
# handled too.
click $((ox + cx0 + 40)) $((oy + cy0 + 40))
xdotool key ctrl+equal
wait_for "has $'##morv_top\t120 %'"
has 'Strokes : 2' || fail "a key of the name field reached the elements"
shot 5-zoomed.png
xdotool key ctrl+0
wait_for "has $'##morv_top\t100 %'"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "element keys ok"
