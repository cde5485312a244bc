# The Pen and the Text tool as a user meets them: with the Pen, a click, a
# click-and-drag and a double click draw one curved stroke, which Ctrl+Z takes
# away and Ctrl+Shift+Z brings back; the Select tool's double click on it
# enters path editing, dragging its first anchor reshapes it, Escape ends.
# With the Text tool a click on the canvas opens the field, the typed word is
# drawn once Escape ends the edit, Ctrl+Z removes it and Ctrl+Shift+Z brings
# it back with its text. With MORV_SCREENSHOT_DIR set the screenshots are kept.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

click_widget() {
  local r
  r=($(traced "$1"))
  ((${#r[@]} == 4)) || fail "no widget $1"
  xdotool mousemove $((ox + (${r[0]%.*} + ${r[2]%.*}) / 2)) $((oy + (${r[1]%.*} + ${r[3]%.*}) / 2))
  wait_idle
  firm_click
  wait_idle
}
click_at() {
  xdotool mousemove "$1" "$2"
  wait_idle
  firm_click
  wait_idle
}
# A tool's options bar may be taller or shorter than the last one's and move
# the canvas: Y follows it (the view keeps its place on the canvas).
follow_canvas() {
  local before=$cy0
  wait_idle
  read_canvas
  Y=$((Y + cy0 - before))
}
# ink FILE X Y R: a dark pixel within R of (X, Y).
ink() {
  convert "$1" -crop "$((2 * $4 + 1))x$((2 * $4 + 1))+$(($2 - $4))+$(($3 - $4))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $3 < 90 && $4 < 90 && $5 < 90 { f = 1 } END { exit !f }'
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X=$((ox + cx0 + (cx1 - cx0) / 3))
Y=$((oy + cy0 + (cy1 - cy0) / 2))

# --- Pen: click, click-and-drag, double click ---
click_widget "Pen (P)"
click_at "$X" "$Y"
drag $((X + 150)) $((Y - 60)) $((X + 210)) $((Y - 60))
xdotool mousemove $((X + 300)) "$Y"
wait_idle
double_click_until "has 'Strokes : 1'"
# The drag bent the path: between the anchors it runs above their line.
shot_until "$SHOTS/pen_stroke.png" 'ink "$SHOTS/pen_stroke.png" $((X + 150)) $((Y - 60)) 6'
xdotool key ctrl+z
strokes 0
xdotool key ctrl+shift+z
strokes 1

# --- Path editing ---
click_widget "Select (V)"
follow_canvas
xdotool mousemove "$X" "$Y"
wait_idle
double_click_until "has 'Editing path:'"  # shortened in the middle when the bar is narrow
drag "$X" "$Y" "$X" $((Y + 120))
# The moved anchor carries the stroke, which no longer passes the old one.
shot_until "$SHOTS/path_edited.png" \
  'ink "$SHOTS/path_edited.png" "$X" $((Y + 120)) 6 && ! ink "$SHOTS/path_edited.png" "$X" "$Y" 4'
xdotool key Escape
wait_for 'has "Path editing finished."'

# --- Text ---
xdotool key t
follow_canvas
TX=$X
TY=$((Y + 200))
click_at "$TX" "$TY"
wait_for 'has text_editor'  # the field holds the keyboard
shot text_field.png
xdotool type --delay 60 Bonjour
wait_idle
shot text_typing.png
# Escape ends the edit and draws the word; undo takes it away, redo brings
# it back.
xdotool key Escape
shot_until "$SHOTS/text_done.png" 'ink "$SHOTS/text_done.png" $((TX + 20)) $((TY + 14)) 14'
xdotool key ctrl+z
shot_until "$SHOTS/text_undone.png" '! ink "$SHOTS/text_undone.png" $((TX + 20)) $((TY + 14)) 14'
xdotool key ctrl+shift+z
shot_until "$SHOTS/text_redone.png" 'ink "$SHOTS/text_redone.png" $((TX + 20)) $((TY + 14)) 14'

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "pen and text ok"
