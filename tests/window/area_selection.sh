# Area selection as a user makes it: three Brush strokes, the Select tool (V),
# a rectangle dragged over two of them selects both and darkens the page
# outside the selected area, and the editor left alone with the selection
# uses next to no processor time; dragging one selected stroke moves both,
# Ctrl+Z puts them back. With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

# ink FILE X Y: a stroke crosses the column X within 4 px of Y (dark, also
# where the page outside the selection is darkened).
ink() {
  convert "$1" -crop "1x9+$2+$(($3 - 4))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 60 && $5 < 60 && $6 < 60 { found = 1 } END { exit !found }'
}
# expect_ink NAME X Y WHAT: screenshots until the stroke shows (60 s at most).
# On a failure it tells where the strokes were seen down the middle column.
expect_ink() {
  poll 60 "shot '$1' && ink '$SHOTS/$1' $2 $3" ||
    fail "$4: no stroke near ($2, $3); strokes seen at rows $(ink_rows "$SHOTS/$1" | tr '\n' ' ')"
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
XM=$(((X0 + X1) / 2))
Y=$((oy + cy0 + (cy1 - cy0) / 2))
PAGE="250 250 252"
INK="20 20 30"

# Three level strokes 100 px apart: A above, B in the middle, C below.
drag "$X0" $((Y - 100)) "$X1" $((Y - 100))
strokes 1
drag "$X0" "$Y" "$X1" "$Y"
strokes 2
drag "$X0" $((Y + 100)) "$X1" $((Y + 100))
strokes 3

xdotool key v
wait_for "has 'Select · '"
# The Select tool's options bar may move the canvas, a frame or more after it
# shows: once the canvas is still, find the three strokes again on the
# screen, as the centres of the dark runs down the middle column (darker
# than the grey around the fitted page), within 150 px of where they were
# drawn: the page's shadowed edge is as dark.
read_canvas
shot 0-select-tool.png
ink_rows() {
  convert "$1" -crop "1x301+$XM+$((Y - 150))" txt: |
    awk -v top=$((Y - 150)) -F'[ ,:()]+' 'NR > 1 && $4 < 60 && $5 < 60 && $6 < 60 { print top + $2 }' |
    awk 'NR == 1 || $1 != prev + 1 { if (n) print int((first + prev) / 2); first = $1; n = 1 } { prev = $1 } END { if (n) print int((first + prev) / 2) }'
}
rows=($(ink_rows "$SHOTS/0-select-tool.png"))
((${#rows[@]} == 3)) || fail "expected three strokes down the middle, found rows: ${rows[*]}"
Y=${rows[1]}
# A rectangle from empty page above A to just below B.
drag $((X0 - 30)) $((Y - 130)) $((X1 + 30)) $((Y + 30))
wait_for "has '2 elements selected.'"
shot 1-selected.png
ink "$SHOTS/1-selected.png" "$XM" "$Y" || fail "stroke B is not in the selected area"
expect_colour "$SHOTS/1-selected.png" "$XM" $((Y - 50)) "$PAGE" "the page inside the selection"
near "$SHOTS/1-selected.png" "$XM" $((Y + 60)) $PAGE &&
  fail "the page outside the selection is not darkened: $(pixel "$SHOTS/1-selected.png" "$XM" $((Y + 60)))"

# Left alone with the selection on screen, the editor draws only the steps of
# the outline's animation, a few frames a second: under 0.2 s of processor
# time in 5 s (drawing every frame it can costs whole cores).
poll 10 't0=$(cpu_ticks "$PID"); sleep 1; (($(cpu_ticks "$PID") - t0 < 5))' || true
before=$(cpu_ticks "$PID")
sleep 5
after=$(cpu_ticks "$PID")
ticks_per_second=$(getconf CLK_TCK)
(( (after - before) * 10 < ticks_per_second * 2 )) ||
  fail "idle with a selection cost $((after - before)) ticks in 5 s"

# Dragging B moves A with it, 50 px down (no snap target lies near).
drag "$XM" "$Y" "$XM" $((Y + 50))
expect_ink 2-moved.png "$XM" $((Y + 50)) "stroke B moved"
ink "$SHOTS/2-moved.png" "$XM" $((Y - 50)) || fail "stroke A did not move with B"
ink "$SHOTS/2-moved.png" "$XM" "$Y" && fail "stroke B is still in its old place"
ink "$SHOTS/2-moved.png" "$XM" $((Y + 100)) || fail "stroke C did not stay"

xdotool key ctrl+z
expect_ink 3-undone.png "$XM" "$Y" "stroke B back"
ink "$SHOTS/3-undone.png" "$XM" $((Y - 100)) || fail "stroke A did not come back"
has 'Strokes : 3' || fail "the strokes were not kept"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "area selection ok"
