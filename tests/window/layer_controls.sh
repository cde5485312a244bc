# The active layer's controls as a user meets them: a prepared project (a
# radial fill, a painted layer, a Levels layer and a free-curves layer) is
# opened from File > Open recent; the painted layer gets 50 % opacity,
# Multiply and a drop shadow; a point of the free curve is dragged up and the
# canvas brightens; a gradient stop's colour is picked and the fill changes.
# Widgets are found through the widget trace (MORV_UI_TRACE); with
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
# The panel does not scroll: the window is tall enough for its command rows,
# the layer list and the active layer's controls.
export MORV_XVFB_SCREEN=1280x1100x24
under_xvfb "$@"

source "$(dirname "$0")/lib/layer_project.sh"
brightness() { pixel "$1" "$2" "$3" | awk '{ print $1 + $2 + $3 }'; }

wait_for 'has File'
click File
click "Open recent"
click layer_controls.json
wait_for 'has "zone:4" && has "Courbes (adjustment)"'
# The document's centre is the canvas centre; the zoom is read from the bar.
read -r cx0 cy0 cx1 cy1 <<< "$(settled canvas)"
CX=$(((cx0 + cx1) / 2))
CY=$(((cy0 + cy1) / 2))
ZOOM=$(awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE")
[[ -n $ZOOM ]] || fail "no zoom in the status bar"
# A point of the radial fill outside the painted rectangle: 130 pixels below
# the centre, halfway out where the middle stop lies.
FY=$((CY + 130 * ZOOM / 100))
shot 0-opened.png

# The painted layer: opacity typed into the slider, Multiply, a drop shadow.
click "Peinture (1)"
wait_for 'has "active_layer_name" && has "blend:Normal"'
point_at layer_opacity
ctrl_click
xdotool type 50
xdotool key Return
wait_for 'has "Peinture (1) · 50%"'
click blend
wait_idle
click Multiply
wait_for 'has "blend:Multiply"'
click add_style
wait_idle
click "Drop shadow"
wait_for 'has "style:0:remove"'
shot 1-painted-layer.png

# The free curve: the middle point dragged up brightens the grey rectangle.
click "Courbes (adjustment)"
wait_for 'has curve_editor'
shot 2-curves.png
before=$(brightness "$SHOTS/2-curves.png" "$CX" "$CY")
read -r ex0 ey0 ex1 ey1 <<< "$(settled curve_editor)"
PX=$((ex0 + (ex1 - ex0) * 128 / 255))
PY=$((ey1 - (ey1 - ey0) * 128 / 255))
xdotool mousemove --window "$WIN" "$PX" "$PY"
wait_idle
xdotool mousedown 1
wait_idle
for ((i = 1; i <= 8; i++)); do
  xdotool mousemove --window "$WIN" "$PX" $((PY - 6 * i))
  sleep 0.05
done
xdotool mouseup 1
shot 3-curve-dragged.png
after=$(brightness "$SHOTS/3-curve-dragged.png" "$CX" "$CY")
((after > before + 30)) || fail "the canvas did not brighten after the curve drag ($before → $after)"

# The fill: the middle stop picked white from the top-left of the picker.
click "Fond (0)"
wait_for 'has "stop:1"'
fill_before=$(brightness "$SHOTS/3-curve-dragged.png" "$CX" "$FY")
click "stop:1"
read -r px0 py0 px1 py1 <<< "$(settled stop:1:picker)"
# The top-left corner of the picker's square: white.
xdotool mousemove --window "$WIN" $((px0 + 12)) $((py0 + 12))
wait_idle
firm_click
wait_idle
xdotool key Escape
shot 4-stop-picked.png
fill_after=$(brightness "$SHOTS/4-stop-picked.png" "$CX" "$FY")
((fill_after > fill_before + 30)) || fail "the fill did not change after the stop pick ($fill_before → $fill_after)"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "layer controls ok"
