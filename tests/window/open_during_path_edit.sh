# Opening a document while a path is being edited ends the editing with the
# old document: the new one's stroke of the same id keeps its place when the
# pointer drags where the old path's anchor was. A pen stroke is saved as a
# project; a new document gets a pen stroke elsewhere (the same id), its path
# is being edited when the project is opened (Don't save), then a drag from
# the old anchor must move nothing and draw no path handles. With
# MORV_SCREENSHOT_DIR set the screenshots are kept.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

install_stub_zenity
mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

click_at() {
  xdotool mousemove "$1" "$2"
  wait_idle
  firm_click
  wait_idle
}
# A straight pen path from (X, Y) to (X + 200, Y).
pen_path() {
  click_at "$1" "$2"
  xdotool mousemove $(($1 + 200)) "$2"
  wait_idle
  double_click_until "has 'Strokes : 1'"
}
# ink FILE X Y R: a dark pixel within R of (X, Y).
ink() {
  convert "$1" -crop "$((2 * $4 + 1))x$((2 * $4 + 1))+$(($2 - $4))+$(($3 - $4))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $3 < 90 && $4 < 90 && $5 < 90 { f = 1 } END { exit !f }'
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
# Each tool's options bar has its own height and moves the canvas (the view
# keeps its place on it), and a document made current is centred on the
# canvas of the moment: points are taken with the tool that uses them, both
# documents drawn are made with the Pen's canvas.
xdotool key p
wait_idle
read_canvas
xdotool key ctrl+n
wait_for 'status_has "New document."'
PEN_TOP=$cy0
PEN_MIDDLE=$(((cy0 + cy1) / 2))
X=$((ox + cx0 + (cx1 - cx0) / 4))
# The saved document's stroke low on the canvas, the edited one high.
LOW=$((oy + cy0 + (cy1 - cy0) * 3 / 4))
HIGH=$((oy + cy0 + (cy1 - cy0) / 4))

pen_path "$X" "$LOW"
answer "$WORK/low.json"
xdotool key ctrl+s
wait_for 'status_has "Project saved"'
xdotool key ctrl+n
wait_for 'has "Strokes : 0"'

pen_path "$X" "$HIGH"
xdotool key v
wait_idle
read_canvas
xdotool mousemove "$X" $((HIGH + cy0 - PEN_TOP))
wait_idle
double_click_until 'status_has "Editing path"'

answer "$WORK/low.json"
xdotool key ctrl+o
click "Don't save" "##unsaved"
wait_for 'status_has "Project opened."'
has "Strokes : 1" || fail "the opened project should hold one stroke"
# Centred on the Select tool's canvas now.
LOW=$((LOW + (cy0 + cy1) / 2 - PEN_MIDDLE))
HIGH=$((HIGH + (cy0 + cy1) / 2 - PEN_MIDDLE))
shot before_drag.png
ink "$SHOTS/before_drag.png" $((X + 100)) "$LOW" 4 || fail "the opened stroke is not where it was saved"

# A drag from where the old path's first anchor was.
drag "$X" "$HIGH" $((X + 60)) $((HIGH + 120))
shot after_drag.png
ink "$SHOTS/after_drag.png" $((X + 100)) "$LOW" 4 || fail "the opened stroke left its place"
ink "$SHOTS/after_drag.png" $((X + 100)) "$HIGH" 6 && fail "the old path is still drawn"
# Where a path dragged by its first anchor would run (the drag's own
# marquee outline lies left of it).
ink "$SHOTS/after_drag.png" $((X + 130)) $((HIGH + 60)) 6 && fail "a stroke followed the drag"
status_has "Editing path" && fail "path editing outlived the document"

close_editor
echo "open during path edit ok"
