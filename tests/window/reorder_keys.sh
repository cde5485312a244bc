# Two overlapping filled rectangles, red under blue, seeded through the
# recovery file and restored. With the Select tool a click on the red one
# where it is alone (on its
# outline) selects it; Ctrl+Shift+] brings it to the front, so the
# overlap turns red; Ctrl+Z makes it blue again. The pointer is moved with
# XTEST over the window (there is no window manager, so the keyboard follows
# the pointer). With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
# Not a first run (the template window stays closed), in English.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
cat > "$STATE_DIR/recovery.json" << 'JSON'
{"layers":[{"id":1,"name":"Esquisse","visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"strokes":[{"id":1,"points":[{"pos":[60.0,60.0],"width":2.0},{"pos":[260.0,60.0],"width":2.0},{"pos":[260.0,220.0],"width":2.0},{"pos":[60.0,220.0],"width":2.0},{"pos":[60.0,60.0],"width":2.0}],"color":[200,30,30,255],"base_width":2.0,"tool":"Brush","fill":true,"z":1.0,"gradient":null,"anchors":null,"smooth":false},{"id":2,"points":[{"pos":[160.0,120.0],"width":2.0},{"pos":[400.0,120.0],"width":2.0},{"pos":[400.0,280.0],"width":2.0},{"pos":[160.0,280.0],"width":2.0},{"pos":[160.0,120.0],"width":2.0}],"color":[30,60,200,255],"base_width":2.0,"tool":"Brush","fill":true,"z":2.0,"gradient":null,"anchors":null,"smooth":false}],"texts":[],"images":[],"raster_png":"","raster_origin":[0,0],"adjustment":null,"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null}],"active_layer":0,"size":[480,320],"next_layer_id":2,"next_z":3.0,"format_version":1,"named_selections":[],"guides":[],"frames":[],"active_frame":0}
JSON
start_traced_editor

# Down and up a few frames apart: a click within one frame can be missed.
press() {
  xdotool mousedown 1
  wait_idle
  xdotool mouseup 1
}
# Moves to the centre of a traced widget (window coordinates) and clicks.
click_traced() {
  local x0 y0 x1 y1 ox oy
  read -r x0 y0 x1 y1 <<< "$(traced "$1")"
  read -r ox oy <<< "$(window_origin)"
  xdotool mousemove $((ox + (${x0%.*} + ${x1%.*}) / 2)) $((oy + (${y0%.*} + ${y1%.*}) / 2))
  wait_idle
  press
}
# The screen box "x0 y0 x1 y1" of the pixels of one colour on the canvas
# (the layer thumbnail shows the same colours).
colour_box() {
  local x0 y0 x1 y1 ox oy
  read -r x0 y0 x1 y1 <<< "$(traced canvas)"
  read -r ox oy <<< "$(window_origin)"
  x0=$((ox + ${x0%.*})) y0=$((oy + ${y0%.*})) x1=$((ox + ${x1%.*})) y1=$((oy + ${y1%.*}))
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -fuzz 5% \
    -fill black +opaque "srgb($2)" -fill white -opaque "srgb($2)" -format '%@' info: |
    awk -F'[x+]' -v x="$x0" -v y="$y0" '{ print x + $3, y + $4, x + $3 + $1 - 1, y + $4 + $2 - 1 }'
}
RED="200 30 30"
BLUE="30 60 200"
expect_overlap() {
  near "$1" "$OX" "$OY" $2 || fail "$3: overlap pixel ($OX, $OY) is $(pixel "$1" "$OX" "$OY"), not $2"
}

wait_for '[[ -n "$(traced "Restore")" && -n "$(window_origin)" ]]'
# Clicked once the question's window has taken its place, and again if the
# click reached a window just mapped that did not take it yet.
settled "Restore" > /dev/null
input_until '! grep -q "Session recovery" "$TRACE"' click_traced "Restore"
wait_for '[[ -n "$(traced "Select (V)")" ]]'
click_traced "Select (V)"
shot 0-restored.png

# Where the two rectangles lie on the screen, found in the picture itself.
read -r rx0 ry0 rx1 ry1 <<< "$(colour_box "$SHOTS/0-restored.png" "200,30,30")"
read -r bx0 by0 bx1 by1 <<< "$(colour_box "$SHOTS/0-restored.png" "30,60,200")"
[[ -n ${rx0:-} && -n ${bx0:-} ]] || fail "the two rectangles are not on the screen"
# The centre of the overlap.
OX=$(((bx0 + rx1) / 2))
OY=$(((by0 + ry1) / 2))
expect_overlap "$SHOTS/0-restored.png" "$BLUE" "after the restore"

# A stroke is hit on its outline: the red one's left edge, above the blue one.
xdotool mousemove $((rx0 + 1)) $((ry0 + 20))
wait_idle
press
wait_idle
xdotool key ctrl+shift+bracketright
shot 1-front.png
expect_overlap "$SHOTS/1-front.png" "$RED" "after bring to front"

xdotool key ctrl+z
shot 2-undone.png
expect_overlap "$SHOTS/2-undone.png" "$BLUE" "after the undo"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "reorder keys ok"
