# Undo steps in the running editor: a layer moved down, then its opacity set
# to 50 % in the layers panel. Ctrl+Z takes back only the opacity (the layer
# stays moved), Ctrl+Shift+Z gives it back, and two more Ctrl+Z take back the
# opacity and then the move. The layer order is read from the rows' places in
# the widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
export MORV_XVFB_SCREEN=1280x1100x24
under_xvfb "$@"

source "$(dirname "$0")/lib/layer_project.sh"
# The list shows the top layer first: "Peinture" (id 2) lies below "Fond"
# (id 1) in the document when its row is drawn lower down.
top_of() { traced "zone:$1" | awk '{ print int($2) }'; }
painting_below_background() { (($(top_of 2) > $(top_of 1))); }
painting_above_background() { (($(top_of 2) < $(top_of 1))); }
# A key chord with the pointer away from every field.
keys() {
  xdotool mousemove --window "$WIN" 5 5
  wait_idle
  xdotool key "$1"
}

wait_for 'has File'
click File
click "Open recent"
click layer_controls.json
wait_for 'has "zone:4" && has "Peinture (1)"'
wait_for painting_above_background

click "Peinture (1)"
wait_for 'has "active_layer_name"'
click "▼ Move down"
wait_for painting_below_background
point_at layer_opacity
ctrl_click
xdotool type 50
xdotool key Return
wait_for 'has "Peinture (1) · 50%"'
shot 1-moved-then-half.png

keys ctrl+z
wait_for 'has "Peinture (1)"'
painting_below_background || fail "undo of the opacity also took back the move"
shot 2-opacity-undone.png

keys ctrl+shift+z
wait_for 'has "Peinture (1) · 50%"'
painting_below_background || fail "redo lost the move"

keys ctrl+z
wait_for 'has "Peinture (1)"'
painting_below_background || fail "the second undo took back the move as well"
keys ctrl+z
wait_for painting_above_background
has "Peinture (1)" || fail "undo of the move brought back an opacity"
shot 3-move-undone.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
