# Files dragged onto the window from the desktop (the drop_files helper plays
# the file manager's part of the XDND protocol): a PNG lands centred on the
# canvas; a project and a PNG in one drop open the project and put the
# picture on top of its content. With MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

FOLDER="$HOME/.config/morvantine"
mkdir -p "$FOLDER"
echo '{"lang":"en"}' > "$FOLDER/settings.json"
TRACE=$WORK/trace.txt
SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
mkdir -p "$SHOTS"
convert -size 100x100 xc:red -size 100x100 xc:blue +append "$WORK/pic.png"
cp "$(dirname "$0")/drop_project.json" "$WORK/radial project.json"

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
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
PAGE="250 250 252"

"$DROP" "$WIN" "$CX" "$CY" "$WORK/pic.png" || fail "the editor did not take the drop"
wait_for 'grep -q "Image imported — move it (Select tool)." "$TRACE"'
shot 1-dropped-png.png
expect "$SHOTS/1-dropped-png.png" $((CX - 20)) "$CY" "255 0 0" "left half of the dropped picture"
expect "$SHOTS/1-dropped-png.png" $((CX + 20)) "$CY" "0 0 255" "right half of the dropped picture"
expect "$SHOTS/1-dropped-png.png" $((CX - 150)) "$CY" "$PAGE" "beside the dropped picture"

"$DROP" "$WIN" "$CX" "$CY" "$WORK/radial project.json" "$WORK/pic.png" ||
  fail "the editor did not take the second drop"
wait_for 'grep -q "Dessus" "$TRACE"'
wait_for 'grep -q "Image imported — move it (Select tool)." "$TRACE"'
shot 2-project-and-png.png
expect "$SHOTS/2-project-and-png.png" $((CX - 20)) "$CY" "255 0 0" "picture over the project"
expect "$SHOTS/2-project-and-png.png" $((CX + 20)) "$CY" "0 0 255" "picture over the project"
# Beside the picture the project's radial fill shows, not the empty page.
near "$SHOTS/2-project-and-png.png" $((CX - 150)) "$CY" $PAGE &&
  fail "the project's content is missing beside the picture"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "drop files ok"
