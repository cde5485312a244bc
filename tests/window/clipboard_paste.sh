# A picture copied in another program (xclip serving image/png on the X11
# clipboard) is pasted with Ctrl+V: it shows centred on the canvas, red half
# left and blue half right, the status reads so, and Ctrl+Z takes it away.
# With text only on the clipboard the status says there is no image. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
command -v xclip > /dev/null || fail "xclip missing (scripts/install-deps.sh)"

FOLDER="$HOME/.config/morvantine"
mkdir -p "$FOLDER"
echo '{"lang":"en"}' > "$FOLDER/settings.json"
TRACE=$WORK/trace.txt
SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
mkdir -p "$SHOTS"
convert -size 100x100 xc:red -size 100x100 xc:blue +append "$WORK/pic.png"

SERVER=""
stop_server() {
  if [[ -n $SERVER ]]; then
    kill "$SERVER" 2> /dev/null || true
    wait "$SERVER" 2> /dev/null || true
  fi
  SERVER=""
}
trap 'stop_server; rm -rf "$WORK"' EXIT

MORV_UI_TRACE=$TRACE run_editor > "$WORK/out.log" 2> "$WORK/err.log" &
PID=$!
WIN=$(wait_window)

wait_for() {
  for _ in $(seq 150); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}
traced() { awk -F'\t' -v l="$1" '$2 == l { print $3; exit }' "$TRACE" 2> /dev/null; }
window_origin() {
  xdotool getwindowgeometry "$WIN" 2> /dev/null | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'
}
shot() { sleep 0.4; import -window root "$SHOTS/$1"; }
pixel() {
  convert "$1" -crop "1x1+$2+$3" txt: | awk 'NR == 2 { gsub(/[()]/, "", $2); gsub(/,/, " ", $2); print $2 }'
}
near() {
  local rgb
  rgb=($(pixel "$1" "$2" "$3"))
  ((${#rgb[@]} == 3)) || return 1
  ((${rgb[0]} - $4 <= 12 && $4 - ${rgb[0]} <= 12 && ${rgb[1]} - $5 <= 12 && $5 - ${rgb[1]} <= 12 &&
    ${rgb[2]} - $6 <= 12 && $6 - ${rgb[2]} <= 12))
}
expect() { # file x y "r g b" what
  near "$1" "$2" "$3" $4 || fail "$5: pixel ($2, $3) is $(pixel "$1" "$2" "$3"), not near $4"
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
read -r ox oy <<< "$(window_origin)"
cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
# The document is centred in the canvas, and the picture in the document.
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
xdotool mousemove "$CX" "$CY"
sleep 0.3

shot 0-before.png
expect "$SHOTS/0-before.png" $((CX - 20)) "$CY" "250 250 252" "before the paste"

xclip -quiet -selection clipboard -t image/png -i "$WORK/pic.png" 2> /dev/null &
SERVER=$!
wait_for 'xclip -selection clipboard -t TARGETS -o 2> /dev/null | grep -q image/png'
xdotool key ctrl+v
wait_for 'grep -q "Image pasted from clipboard." "$TRACE"'
shot 1-pasted.png
expect "$SHOTS/1-pasted.png" $((CX - 20)) "$CY" "255 0 0" "left half of the picture"
expect "$SHOTS/1-pasted.png" $((CX + 20)) "$CY" "0 0 255" "right half of the picture"

xdotool key ctrl+z
sleep 0.5
shot 2-undone.png
expect "$SHOTS/2-undone.png" $((CX - 20)) "$CY" "250 250 252" "after the undo"
expect "$SHOTS/2-undone.png" $((CX + 20)) "$CY" "250 250 252" "after the undo"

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
