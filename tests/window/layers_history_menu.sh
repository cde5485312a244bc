# The layers panel's commands, the history jump and the canvas context menu
# as a user meets them: layers added with "Ajouter", strokes on two of them,
# one deleted and brought back by undo, the stack flattened, the History
# section opened and the initial state jumped to; then a right-click on a
# stroke with the Select tool and "Dupliquer (Ctrl+D)"; last, thirty layers
# and the filter that brings the bottom one into the panel. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
#
# The panel does not scroll and the History section sits at its bottom: the
# window is made taller than the default so that the section is reachable.
source "$(dirname "$0")/common.sh"
export MORV_XVFB_SCREEN=1280x1100x24
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0
resize_window 1100 1060
shot() { settled_shot "$SHOTS/$1" "$WIN"; }

ADD=$(printf '\xee\x8f\x94 Ajouter')
DELETE=$(printf '\xee\x92\xa6 Supprimer')

click_label() {
  local r
  r=($(settled "$1"))
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  wait_idle
  firm_click "${2:-1}"
}
zones() { awk -F'\t' '$2 ~ /^zone:/' "$TRACE" | wc -l; }
# A short drag across the canvas at height fraction $1 of the canvas; its
# height and the canvas top are kept in LINE_Y and LINE_CY0.
draw_line() {
  read_canvas
  local y=$((cy0 + (cy1 - cy0) * $1 / 10)) x0=$((cx0 + (cx1 - cx0) / 3)) x1=$((cx0 + (cx1 - cx0) * 2 / 3))
  xdotool mousemove --window "$WIN" "$x0" "$y"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for i in $(seq 1 10); do
    xdotool mousemove --window "$WIN" $((x0 + (x1 - x0) * i / 10)) "$y"
    sleep 0.04
  done
  xdotool mouseup 1
  LINE_Y=$y LINE_CY0=$cy0
}

wait_for 'has "Traits : 0"'
settled "$ADD" > /dev/null
click_label "$ADD"
wait_for '(($(zones) == 2))'
click_label "$ADD"
wait_for '(($(zones) == 3))'
draw_line 4
wait_for 'has "Traits : 1"'
click_label "Calque 2 (0)"
wait_for 'has "Calque 2 · "'
draw_line 6
wait_for 'has "Calque 2 (1)"'
shot 1-two-layers-drawn.png

click_label "$DELETE"
wait_for '(($(zones) == 2))'
has "zone:2" && fail "the active layer was not the one deleted"
xdotool key ctrl+z
wait_for 'has "zone:2" && (($(zones) == 3))'
wait_for 'has "Calque 2 (1)"'

click_label "Aplatir"
wait_for '(($(zones) == 1))'
wait_for 'has "Calques aplatis."'
wait_for 'has "Traits : 2"'
shot 2-flattened.png

# History is open from the start, below the layers.
wait_for 'has "history_list"'
# The list follows the newest step: its first row is a wheel away above.
read -r hx0 hy0 hx1 hy1 <<< "$(panel_rect history_list)"
xdotool mousemove --window "$WIN" $(((${hx0%.*} + ${hx1%.*}) / 2)) $(((${hy0%.*} + ${hy1%.*}) / 2))
for _ in 1 2 3 4 5 6; do xdotool click 4; done
wait_for 'has "● État initial"'
shot 3-history-open.png
click_label "● État initial"
wait_for 'has "Traits : 0" && (($(zones) == 1))'
shot 4-initial-state.png

# The context menu: a new stroke, the Select tool, a right-click on it.
draw_line 5
wait_for 'has "Traits : 1"'
xdotool key v
wait_for 'has "↖ Sélection"'
# The page moves with the canvas, whose top follows the tool's options bar.
read_canvas
xdotool mousemove --window "$WIN" $((cx0 + (cx1 - cx0) / 2)) $((LINE_Y - LINE_CY0 + cy0))
wait_idle
firm_click 3
wait_for 'has "Dupliquer (Ctrl+D)"'
has "Aucun élément sélectionné." && ! has "Supprimer (Suppr)" && fail "the stroke was not selected"
shot 5-context-menu.png
click_label "Dupliquer (Ctrl+D)"
wait_for 'has "Traits : 2"'
wait_for '! has "Dupliquer (Ctrl+D)"'
shot 6-duplicated.png

# A long list: the bottom layer renamed, then 29 more layers above it. The
# whole rename reaches the editor within one frame (stopped meanwhile), as
# it can on a starved machine: each key still counts once, in its order.
click_label "active_layer_name"
wait_idle
kill -STOP "$PID"
xdotool key ctrl+a
xdotool type "Fondation"
xdotool key Return
kill -CONT "$PID"
wait_for 'has "Fondation (2)"'
# The list draws only the rows on screen: the new layer, active, is counted
# by the status bar from the bottom.
for i in $(seq 29); do
  click_label "$ADD"
  wait_for "has 'Calque $((i + 1)) · '"
done
read -r _ _ _ height <<< "$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { split($2, g, "x"); print 0, 0, 0, g[2] }')"
bottom=($(traced "zone:1"))
if ((${#bottom[@]} > 0)); then
  ((${bottom[1]%.*} > height)) || fail "the bottom row (${bottom[*]}) lies inside the panel"
fi
shot 7-thirty-layers.png
click_label "layer_filter"
xdotool type "fond"
wait_for '(($(zones) == 1))'
row=($(settled "zone:1"))
((${row[3]%.*} < height)) || fail "the filtered row (${row[*]}) is still below the panel"
click_label "Fondation (2)"
# The status bar numbers the active layer from the bottom.
wait_for 'has "Calque 1 · " && has "Traits : 2"'
shot 8-filtered.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layers, history and context menu ok"
