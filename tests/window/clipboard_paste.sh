# A picture copied in another program (xclip serving image/png on the X11
# clipboard) is pasted with Ctrl+V: it shows centred on the canvas, red half
# left and blue half right, the status reads so, and Ctrl+Z takes it away.
# With text only on the clipboard the status says there is no image. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
command -v xclip > /dev/null || fail "xclip missing (scripts/install-deps.sh)"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
convert -size 100x100 xc:red -size 100x100 xc:blue +append "$WORK/pic.png"

SERVER=""
stop_server() {
  if [[ -n $SERVER ]]; then
    kill "$SERVER" 2> /dev/null || true
    wait "$SERVER" 2> /dev/null || true
  fi
  SERVER=""
}
trap 'end_editor; stop_server; rm -rf "$WORK"' EXIT

start_traced_editor

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
read_canvas
# The document is centred in the canvas, and the picture in the document.
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
xdotool mousemove "$CX" "$CY"
wait_idle

shot 0-before.png
expect_colour "$SHOTS/0-before.png" $((CX - 20)) "$CY" "250 250 252" "before the paste"

xclip -quiet -selection clipboard -t image/png -i "$WORK/pic.png" 2> /dev/null &
SERVER=$!
wait_for 'xclip -selection clipboard -t TARGETS -o 2> /dev/null | grep -q image/png'
# The editor gives the clipboard tool a second to list what is offered: a
# starved machine can take longer to start it, and the paste then finds no
# picture and says so. Only then is the paste given again.
for try in 1 2 3; do
  xdotool key ctrl+v
  if poll 20 'grep -q "Image pasted from clipboard." "$TRACE"'; then break; fi
  grep -q "No image in the clipboard." "$TRACE" || fail "the paste gave no answer"
  ((try < 3)) || fail "the clipboard's picture was never found"
done
shot 1-pasted.png
# The picture lies centred on the document, wherever the view put that: its
# red half's right edge is the middle.
read -r rx0 ry0 rx1 ry1 <<< "$(canvas_colour_box "$SHOTS/1-pasted.png" "255,0,0")"
[[ -n ${rx1:-} ]] || fail "no red half on the canvas"
CX=$((rx1 + 1)) CY=$(((ry0 + ry1) / 2))
expect_colour "$SHOTS/1-pasted.png" $((CX - 20)) "$CY" "255 0 0" "left half of the picture"
expect_colour "$SHOTS/1-pasted.png" $((CX + 20)) "$CY" "0 0 255" "right half of the picture"

xdotool key ctrl+z
wait_idle
shot 2-undone.png
expect_colour "$SHOTS/2-undone.png" $((CX - 20)) "$CY" "250 250 252" "after the undo"
expect_colour "$SHOTS/2-undone.png" $((CX + 20)) "$CY" "250 250 252" "after the undo"

stop_server
echo hi | xclip -quiet -selection clipboard 2> /dev/null &
SERVER=$!
wait_for '[[ "$(xclip -selection clipboard -o 2> /dev/null)" == hi ]]'
xdotool key ctrl+v
wait_for 'grep -q "No image in the clipboard." "$TRACE"'
stop_server

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "clipboard paste ok"
