# The canvas overlays and the Eraser as a user meets them: the Brush shows its
# ring under the pointer; a stroke clicked with the Select tool (V) gets its
# box and handles; a corner handle dragged shows the outline it would give
# while held and scales the stroke at the release; a marquee shows its rubber
# band while held; the Eraser (E) in Object mode removes a stroke, Ctrl+Z
# brings it back; in Partial mode (chosen in the options bar) it cuts a long
# stroke in two. With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

# press X Y, then move in twelve steps a frame apart to X1 Y1 (held).
press_and_move() {
  xdotool mousemove "$1" "$2"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for ((i = 1; i <= 12; i++)); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 12)) $(($2 + ($4 - $2) * i / 12))
    sleep 0.05
  done
  wait_idle
}
release() {
  xdotool mouseup 1
  wait_idle
}
drag() {
  press_and_move "$@"
  release
}
# colour_near FILE X Y R "R G B": a pixel within R of (X, Y) is within 40 of
# the colour on every channel.
colour_near() {
  local rgb=($5)
  convert "$1" -crop "$((2 * $4 + 1))x$((2 * $4 + 1))+$(($2 - $4))+$(($3 - $4))" txt: |
    awk -F'[ ,:()]+' -v r="${rgb[0]}" -v g="${rgb[1]}" -v b="${rgb[2]}" '
      NR > 1 { dr = $3 - r; dg = $4 - g; db = $5 - b
               if (dr * dr < 1600 && dg * dg < 1600 && db * db < 1600) f = 1 }
      END { exit !f }'
}
# expect_near_colour FILE X Y R "R G B" WHAT
expect_near_colour() {
  colour_near "$@" || fail "$6: no colour near $5 within $4 of ($2, $3)"
}
# The selection bar's "Front" button takes clicks (something is selected).
front_enabled() { awk -F'\t' '$2 == "Front" && $4 == 1 { f = 1 } END { exit !f }' "$TRACE"; }
# The rightmost ink of the row Y in the screenshot.
ink_right() {
  convert "$1" -crop "$((cx1 - cx0))x1+$((ox + cx0))+$2" txt: |
    awk -v left=$((ox + cx0)) -F'[ ,:()]+' 'NR > 1 && $3 < 80 && $4 < 80 && $5 < 80 { x = $1 } END { print left + x }'
}

# A tool's options bar may be taller or shorter than the last one's and move
# the canvas: Y follows it (the view keeps its place on the canvas).
follow_canvas() {
  local before=$cy0
  read_canvas
  Y=$((Y + cy0 - before))
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
# The page starts fitted to the window; the sizes below are those at 100 %,
# where the page also fills the canvas.
xdotool key ctrl+0
wait_for "has $'##morv_top\t100 %'"
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) / 2))
XM=$(((X0 + X1) / 2))
Y=$((oy + cy0 + (cy1 - cy0) / 2))
INK="20 20 30"
SELECTION_BLUE="40 110 220"

# Three level strokes: A above, B in the middle, C below.
drag "$X0" $((Y - 100)) "$X1" $((Y - 100))
strokes 1
drag "$X0" "$Y" "$X1" "$Y"
strokes 2
drag "$X0" $((Y + 100)) "$X1" $((Y + 100))
strokes 3

# The Brush's ring (6 px wide at zoom 1: radius 3) under a resting pointer.
xdotool mousemove $((X0 - 60)) $((Y + 50))
shot 0-brush-ring.png
colour_near "$SHOTS/0-brush-ring.png" $((X0 - 57)) $((Y + 50)) 1 "130 130 130" ||
  colour_near "$SHOTS/0-brush-ring.png" $((X0 - 63)) $((Y + 50)) 1 "130 130 130" ||
  fail "no brush ring around the pointer"
RX=$(ink_right "$SHOTS/0-brush-ring.png" $((Y - 100)))

# Select A: its box with the corner handles and the rotation handle above.
xdotool key v
wait_for "has 'Select · '"
follow_canvas
xdotool mousemove "$XM" $((Y - 100))
wait_idle
# Clicked until the order buttons wake for a selection: the stroke is thin,
# and a canvas still settling may take the first click elsewhere.
input_until front_enabled firm_click
xdotool mousemove $((X0 - 60)) $((Y + 50))
shot 1-selected.png
expect_near_colour "$SHOTS/1-selected.png" "$RX" $((Y - 97)) 6 "$SELECTION_BLUE" "corner handle"
expect_near_colour "$SHOTS/1-selected.png" "$XM" $((Y - 125)) 6 "$SELECTION_BLUE" "rotation handle"

# The bottom-right corner handle pulled 100 px right: while held only the
# outline of the stretched box shows; the stroke stretches at the release.
press_and_move "$RX" $((Y - 97)) $((RX + 100)) $((Y - 97))
shot 2-scale-held.png
expect_near_colour "$SHOTS/2-scale-held.png" $((RX + 100)) $((Y - 100)) 3 "$SELECTION_BLUE" \
  "stretched outline"
colour_near "$SHOTS/2-scale-held.png" $((RX + 60)) $((Y - 100)) 2 "$INK" &&
  fail "the stroke changed before the release"
release
xdotool mousemove $((X0 - 60)) $((Y + 50))
shot 3-scaled.png
expect_near_colour "$SHOTS/3-scaled.png" $((RX + 60)) $((Y - 100)) 3 "$INK" "stretched stroke"

# A marquee over empty page shows its outline while held.
press_and_move $((X0 - 40)) $((Y + 140)) $((X1 + 40)) $((Y + 200))
shot 4-marquee-held.png
expect_near_colour "$SHOTS/4-marquee-held.png" $((X0 - 40)) $((Y + 170)) 2 "140 180 245" \
  "marquee outline"
release

# The Eraser in Object mode takes B whole; Ctrl+Z brings it back.
xdotool key e
wait_for "has 'Eraser · '"
follow_canvas
drag "$XM" $((Y - 30)) "$XM" $((Y + 30))
strokes 2
shot 5-erased.png
colour_near "$SHOTS/5-erased.png" $((X0 + 10)) "$Y" 3 "$INK" && fail "stroke B is still drawn"
xdotool key ctrl+z
strokes 3
shot 6-undone.png
expect_near_colour "$SHOTS/6-undone.png" $((X0 + 10)) "$Y" 3 "$INK" "stroke B back"

# Partial mode cuts C where the eraser passed: two strokes remain of it.
read -r px0 py0 px1 py1 <<< "$(traced Partial)"
xdotool mousemove --window "$WIN" $(((${px0%.*} + ${px1%.*}) / 2)) $(((${py0%.*} + ${py1%.*}) / 2))
wait_idle
firm_click
wait_idle
drag "$XM" $((Y + 70)) "$XM" $((Y + 130))
strokes 4
xdotool mousemove $((X0 - 60)) $((Y + 50))
shot 7-partial.png
colour_near "$SHOTS/7-partial.png" "$XM" $((Y + 100)) 3 "$INK" && fail "C is not cut"
expect_near_colour "$SHOTS/7-partial.png" $((X0 + 10)) $((Y + 100)) 3 "$INK" "C's left part"
expect_near_colour "$SHOTS/7-partial.png" $((X1 - 30)) $((Y + 100)) 3 "$INK" "C's right part"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "canvas overlays ok"
