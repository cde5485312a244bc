# Files dragged onto the window from the desktop (the drop_files helper plays
# the file manager's part of the XDND protocol): a PNG lands centred on the
# canvas; a project and a PNG in one drop open the project and put the
# picture on top of its content. With MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
convert -size 100x100 xc:red -size 100x100 xc:blue +append "$WORK/pic.png"
cp "$(dirname "$0")/drop_project.json" "$WORK/radial project.json"
install_stub_zenity

start_traced_editor

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
read_canvas
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
PAGE="250 250 252"
# The picture lands centred on the document, wherever the view put that: its
# red half's right edge is the middle, in CX CY.
picture_middle() {
  local rx0 ry0 rx1 ry1
  read -r rx0 ry0 rx1 ry1 <<< "$(canvas_colour_box "$1" "255,0,0")"
  [[ -n ${rx1:-} ]] || fail "no red half on the canvas"
  CX=$((rx1 + 1)) CY=$(((ry0 + ry1) / 2))
}

"$DROP" "$WIN" "$CX" "$CY" "$WORK/pic.png" || fail "the editor did not take the drop"
wait_for 'grep -q "Image imported — move it (Select tool)." "$TRACE"'
shot 1-dropped-png.png
picture_middle "$SHOTS/1-dropped-png.png"
expect_colour "$SHOTS/1-dropped-png.png" $((CX - 20)) "$CY" "255 0 0" "left half of the dropped picture"
expect_colour "$SHOTS/1-dropped-png.png" $((CX + 20)) "$CY" "0 0 255" "right half of the dropped picture"
expect_colour "$SHOTS/1-dropped-png.png" $((CX - 150)) "$CY" "$PAGE" "beside the dropped picture"

# Saved first: a project dropped on unsaved changes waits for the question.
answer "$WORK/saved.json"
xdotool mousemove "$CX" "$CY"
xdotool key ctrl+s
wait_for 'grep -q "Project saved" "$TRACE"'
"$DROP" "$WIN" "$CX" "$CY" "$WORK/radial project.json" "$WORK/pic.png" ||
  fail "the editor did not take the second drop"
wait_for 'grep -q "Dessus" "$TRACE"'
wait_for 'grep -q "Image imported — move it (Select tool)." "$TRACE"'
shot 2-project-and-png.png
picture_middle "$SHOTS/2-project-and-png.png"
expect_colour "$SHOTS/2-project-and-png.png" $((CX - 20)) "$CY" "255 0 0" "picture over the project"
expect_colour "$SHOTS/2-project-and-png.png" $((CX + 20)) "$CY" "0 0 255" "picture over the project"
# Beside the picture the project's radial fill shows, not the empty page.
near "$SHOTS/2-project-and-png.png" $((CX - 150)) "$CY" $PAGE &&
  fail "the project's content is missing beside the picture"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "drop files ok"
