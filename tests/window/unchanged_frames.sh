# A frame that would show what the window already shows is not drawn again,
# and the window never keeps a picture older than what the editor holds: on
# 3,000 strokes, whose open and zoom step redraw the stroke texture in
# batches over many frames (most of them showing nothing new), the window at
# rest is the picture a fresh frame draws, pixel for pixel. A key that does
# nothing then makes a frame be drawn anew.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
python3 "$(dirname "$0")/lib/heavy_project.py" strokes 3000 "$WORK/strokes.json"

# same_when_drawn_anew NAME: the window at rest, then again after a key
# that changes nothing has every frame drawn; the two must be the same.
same_when_drawn_anew() {
  wait_quiet
  shot "$1-rest.png"
  xdotool key F13
  wait_quiet
  shot "$1-anew.png"
  cmp -s "$SHOTS/$1-rest.png" "$SHOTS/$1-anew.png" ||
    fail "$1: the window at rest is not what a fresh frame draws ($(compare -metric AE \
      "$SHOTS/$1-rest.png" "$SHOTS/$1-anew.png" null: 2>&1) pixels differ)"
}

start_traced_editor
wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
read_canvas
"$DROP" "$WIN" $((ox + (cx0 + cx1) / 2)) $((oy + (cy0 + cy1) / 2)) "$WORK/strokes.json" ||
  fail "the editor did not take the drop"
wait_for 'has "Strokes : 3000"'
same_when_drawn_anew open

xdotool key ctrl+equal
same_when_drawn_anew zoom
cmp -s "$SHOTS/open-rest.png" "$SHOTS/zoom-rest.png" && fail "the zoom step changed nothing"
echo "ok"
