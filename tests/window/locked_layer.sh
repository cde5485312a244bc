# A locked layer as a user meets it: a Brush stroke is selected with V and a
# click, the layer is locked from its row's padlock, and then Delete on the
# keyboard and "Delete (Del)" of the canvas's context menu both leave the
# stroke where it is with "Layer locked: unlock it to edit."; unlocked again,
# Delete removes it. With MORV_SCREENSHOT_DIR set the screenshots are kept
# there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

LOCKED="Layer locked: unlock it to edit."
INK="20 20 30"

# click X Y [BUTTON]: a press and release at a screen point, each drawn.
click() {
  xdotool mousemove "$1" "$2"
  wait_idle
  firm_click "${3:-1}"
  wait_idle
}
# click_traced LABEL: a click in the middle of a traced widget.
click_traced() {
  wait_for "[[ -n \"\$(traced '$1')\" ]]"
  local r
  r=($(traced "$1"))
  click $((ox + (${r[0]%.*} + ${r[2]%.*}) / 2)) $((oy + (${r[1]%.*} + ${r[3]%.*}) / 2))
}
wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
Y=$((oy + cy0 + (cy1 - cy0) / 2))
drag "$X0" "$Y" "$X1" "$Y"
strokes 1

xdotool key v
wait_for "has 'Select · '"
# The tool's options bar has its own height: follow the canvas's top left.
wait_idle
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r nx0 ny0 _ _ <<< "$(traced canvas)"
X0=$((X0 + ${nx0%.*} - cx0)) X1=$((X1 + ${nx0%.*} - cx0))
Y=$((Y + ${ny0%.*} - cy0))
XM=$(((X0 + X1) / 2))
click "$XM" "$Y"
! has "$LOCKED" || fail "the lock message before any lock"
click_traced "lock:1"

# Delete from the keyboard: refused, the stroke stays.
xdotool key Delete
wait_for "has '$LOCKED'"
wait_idle
has 'Strokes : 1' || fail "Delete removed a stroke of the locked layer"
shot 1-delete-key-refused.png
expect_colour "$SHOTS/1-delete-key-refused.png" "$XM" "$Y" "$INK" "the stroke after Delete"

# Delete from the context menu: refused as well. Copying stays allowed and
# puts another message on the status line first, so the refusal seen next
# is the menu's own.
xdotool key ctrl+c
wait_for "has 'Copied.' && ! has '$LOCKED'"
click "$XM" "$Y" 3
wait_for "has 'Delete (Del)'"
! has "$LOCKED" || fail "the right-click itself gave the lock message"
shot 2-context-menu.png
click_traced "Delete (Del)"
wait_for "! has 'Delete (Del)'"
wait_for "has '$LOCKED'"
has 'Strokes : 1' || fail "the context menu's Delete removed a stroke of the locked layer"
shot 3-menu-delete-refused.png
expect_colour "$SHOTS/3-menu-delete-refused.png" "$XM" "$Y" "$INK" "the stroke after the menu's Delete"

# Unlocked, the same key deletes.
click_traced "lock:1"
click "$XM" "$Y"
xdotool key Delete
strokes 0

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "locked layer ok"
