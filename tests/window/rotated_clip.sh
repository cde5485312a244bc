# A rotated view clips strokes at the page as the upright view does: with the
# view turned 30°, a Brush stroke dragged from the middle of the page out
# past its top-left corner shows on the page and not on the pasteboard
# beside the page's leaning edge, before the release and after it. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor
wait_for 'has "Vue" "##morv_top" && has "Traits : 0"'
# At 33 % (100 % zoomed out six times) the turned page's box lies inside
# the canvas.
xdotool key ctrl+0
wait_for 'has "100 %" "##morv_top"'
for _ in 1 2 3 4 5 6; do xdotool key ctrl+minus; wait_idle; done
wait_for 'has "33 %" "##morv_top"'
click Vue "##morv_top"
wait_for 'has "Ajuster" "##Menu_"'
in_menu "⟳ 15°"
in_menu "⟳ 15°"
wait_for 'has "30°" "##Menu_"'
click Vue "##morv_top"
wait_for menu_closed
shot 1-rotated.png

# The page's box on the screen, and a drag from its middle towards the box's
# top-left corner, which lies outside the turned page.
read -r PX0 PY0 PX1 PY1 <<< "$(canvas_colour_box "$SHOTS/1-rotated.png" "250,250,252")"
[[ -n ${PY1:-} ]] || fail "no page on the canvas"
read_canvas
((PX0 > ox + cx0 + 4 && PY0 > oy + cy0 + 4)) || fail "the page's box ($PX0, $PY0) runs out of the canvas"
CX=$(((PX0 + PX1) / 2)) CY=$(((PY0 + PY1) / 2))
# The point PERCENT of the way from the middle to the box's corner.
along() { echo $((CX + (PX0 - CX) * $1 / 100)) $((CY + (PY0 - CY) * $1 / 100)); }
# ink FILE PERCENT: some pixel within 2 points of that point is the stroke's.
ink() {
  local x y
  read -r x y <<< "$(along "$2")"
  convert "$1" -crop "5x5+$((x - 2))+$((y - 2))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 60 && $5 < 60 && $6 < 60 { n++ } END { exit !(n > 0) }'
}
expect_clipped() {
  ink "$1" 30 || fail "$2: no stroke on the page"
  ink "$1" 85 && fail "$2: the stroke shows on the pasteboard beside the page"
  local x y
  read -r x y <<< "$(along 85)"
  expect_colour "$1" "$x" "$y" "70 70 70" "$2: the pasteboard"
}

read -r X1 Y1 <<< "$(along 95)"
drag_held "$CX" "$CY" "$X1" "$Y1"
shot 2-held.png
expect_clipped "$SHOTS/2-held.png" "while held"
xdotool mouseup 1
wait_for 'has "Traits : 1"'
shot 3-released.png
expect_clipped "$SHOTS/3-released.png" "after the release"

close_editor
echo "rotated clip ok"
