# The Paint bucket and the Cutout as a user meets them: a Brush stroke splits
# the page, a bucket click fills one side with the current colour (the other
# side keeps the page colour), undo and redo take it away and back; a Cutout
# click on the filled side shows the page through the layer mask, Alt+click
# brings it back. With MORV_SCREENSHOT_DIR set the screenshots are kept.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
# No collapsed group: the Cutout in "Retouche photo" shows in the tool strip.
echo '{"lang":"fr","collapsed_toolbar_groups":[]}' > "$CONFIG_DIR/settings.json"
start_traced_editor
# Clicks the middle of a traced widget.
click_widget() {
  local r
  r=($(traced "$1"))
  ((${#r[@]} == 4)) || fail "no widget $1"
  read -r ox oy <<< "$(window_origin)"
  xdotool mousemove $((ox + (${r[0]%.*} + ${r[2]%.*}) / 2)) $((oy + (${r[1]%.*} + ${r[3]%.*}) / 2))
  wait_idle
  firm_click
  wait_idle
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
wait_idle
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
read -r ox oy <<< "$(window_origin)"
cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
PAGE="250 250 252"
INK="20 20 30"
# A vertical stroke down the whole canvas: it crosses the visible page from
# edge to edge and splits it into a left and a right side.
XM=$((ox + (cx0 + cx1) / 2))
YT=$((oy + cy0 + 2))
YB=$((oy + cy1 - 2))
LEFT=$((ox + cx0 + (cx1 - cx0) / 4))
RIGHT=$((ox + cx0 + (cx1 - cx0) * 3 / 4))
YM=$((oy + (cy0 + cy1) / 2))

shot 0-page.png
expect_colour "$SHOTS/0-page.png" "$LEFT" "$YM" "$PAGE" "the empty page"

# The stroke starts a little below the top edge and lags the pointer: the
# drag goes beyond both edges of the canvas so that the ink reaches them.
xdotool mousemove "$XM" $((YT + 20))
wait_idle
xdotool mousedown 1
wait_idle
for ((i = 1; i <= 4; i++)); do
  xdotool mousemove "$XM" $((YT + 20 - 20 * i))
  sleep 0.05
done
for ((i = 1; i <= 24; i++)); do
  xdotool mousemove "$XM" $((YT - 40 + (YB - YT + 80) * i / 24))
  sleep 0.05
done
wait_idle
xdotool mousemove "$XM" $((YB + 41))
wait_idle
xdotool mouseup 1
wait_for 'grep -q "Traits : 1" "$TRACE"'

xdotool key g
wait_idle
xdotool mousemove "$LEFT" "$YM"
wait_idle
firm_click
wait_for 'grep -q "Zone remplie (" "$TRACE"'
shot 1-filled.png
expect_colour "$SHOTS/1-filled.png" "$LEFT" "$YM" "$INK" "the filled side"
expect_colour "$SHOTS/1-filled.png" "$RIGHT" "$YM" "$PAGE" "the other side"

xdotool key ctrl+z
wait_idle
shot 2-undone.png
expect_colour "$SHOTS/2-undone.png" "$LEFT" "$YM" "$PAGE" "after the undo"
xdotool key ctrl+shift+z
wait_idle
shot 3-redone.png
expect_colour "$SHOTS/3-redone.png" "$LEFT" "$YM" "$INK" "after the redo"

click_widget "Détourage"
xdotool mousemove "$LEFT" "$YM"
wait_idle
firm_click
wait_for 'grep -q "Détourage appliqué (" "$TRACE"'
shot 4-cut.png
expect_colour "$SHOTS/4-cut.png" "$LEFT" "$YM" "$PAGE" "the cut-out side"
grep -q "Retirer le masque" "$TRACE" || fail "the cutout gave the layer no mask"

# Alt is held over several frames: the click is read on the frame of the
# release, with that frame's modifiers.
xdotool keydown alt
wait_idle
firm_click
wait_idle
xdotool keyup alt
wait_for 'grep -q "Retirer le masque" "$TRACE"'
shot 5-restored.png
expect_colour "$SHOTS/5-restored.png" "$LEFT" "$YM" "$INK" "the restored side"
expect_colour "$SHOTS/5-restored.png" "$RIGHT" "$YM" "$PAGE" "the side never filled"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "bucket and cutout ok"
