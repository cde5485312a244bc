# A drag on the canvas with the Brush as a user makes it: the stroke shows
# while the button is held, stays after the release in the brush colour, and
# Ctrl+Z takes it away again. The pointer is moved with XTEST over the window
# (there is no window manager, so the keyboard follows the pointer). With
# MORV_SCREENSHOT_DIR set the three screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

FOLDER="$HOME/.config/morvantine"
mkdir -p "$FOLDER"
# Not a first run: the template window stays closed and leaves the canvas free.
echo '{"lang":"en"}' > "$FOLDER/settings.json"
TRACE=$WORK/trace.txt
SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
mkdir -p "$SHOTS"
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
# The window's top-left corner on the screen, once it is mapped and placed.
window_origin() {
  xdotool getwindowgeometry "$WIN" 2> /dev/null | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'
}
shot() { sleep 0.4; import -window root "$SHOTS/$1"; }
# pixel FILE X Y: "r g b" at a screen point.
pixel() {
  convert "$1" -crop "1x1+$2+$3" txt: | awk 'NR == 2 { gsub(/[()]/, "", $2); gsub(/,/, " ", $2); print $2 }'
}
# near FILE X Y R G B: every channel within 12 of the colour given.
near() {
  local rgb
  rgb=($(pixel "$1" "$2" "$3"))
  ((${#rgb[@]} == 3)) || return 1
  ((${rgb[0]} - $4 <= 12 && $4 - ${rgb[0]} <= 12 && ${rgb[1]} - $5 <= 12 && $5 - ${rgb[1]} <= 12 &&
    ${rgb[2]} - $6 <= 12 && $6 - ${rgb[2]} <= 12))
}
expect_path() {
  local file=$1 colour=$2 what=$3 x y
  for ((i = 1; i < 4; i++)); do
    x=$((X0 + (X1 - X0) * i / 4))
    y=$((Y0 + (Y1 - Y0) * i / 4))
    near "$file" "$x" "$y" $colour ||
      fail "$what: pixel ($x, $y) is $(pixel "$file" "$x" "$y"), not near $colour"
  done
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && grep -q "Strokes : 0" "$TRACE"'
# The layout settles in the first frames: take the canvas once it stops moving.
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
read -r ox oy <<< "$(window_origin)"
cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
# A straight drag across the middle third of the canvas, in screen points.
X0=$((ox + cx0 + (cx1 - cx0) / 3))
Y0=$((oy + cy0 + (cy1 - cy0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
Y1=$((oy + cy0 + (cy1 - cy0) / 2))
PAGE="250 250 252"
INK="20 20 30"

shot 0-before.png
expect_path "$SHOTS/0-before.png" "$PAGE" "before the stroke"

xdotool mousemove "$X0" "$Y0"
sleep 0.3
xdotool mousedown 1
# Steps well beyond the 6-point drag threshold, one frame's worth apart.
STEPS=12
for ((i = 1; i <= STEPS; i++)); do
  xdotool mousemove $((X0 + (X1 - X0) * i / STEPS)) $((Y0 + (Y1 - Y0) * i / STEPS))
  sleep 0.05
done
shot 1-held.png
expect_path "$SHOTS/1-held.png" "$INK" "the live stroke"
grep -q "Strokes : 0" "$TRACE" || fail "a stroke was added before the release"

xdotool mouseup 1
wait_for 'grep -q "Strokes : 1" "$TRACE"'
shot 2-released.png
expect_path "$SHOTS/2-released.png" "$INK" "after the release"

xdotool key ctrl+z
wait_for 'grep -q "Strokes : 0" "$TRACE"'
shot 3-undone.png
expect_path "$SHOTS/3-undone.png" "$PAGE" "after the undo"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "draw stroke ok"
