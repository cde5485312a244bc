# A file dragged from a source that gives up while the editor is busy (here
# stopped) and destroys its window: the editor's answers go to a window that
# no longer exists, which the X server reports as an error. Xlib's own
# handling of that error ends the process; the editor goes on instead: the
# stroke drawn before is kept, the next one is drawn, and it closes cleanly.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
convert -size 40x30 xc:red "$WORK/red.png"
start_traced_editor

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 4))
X1=$((ox + cx0 + (cx1 - cx0) / 2))
YM=$((oy + (cy0 + cy1) / 2))
drag "$X0" $((YM - 60)) "$X1" $((YM - 60))
strokes 1
wait_quiet

kill -STOP "$PID"
"$DROP" --leave "$WIN" $(((X0 + X1) / 2)) "$YM" "$WORK/red.png" || fail "the drop could not be sent"
kill -CONT "$PID"
poll 60 'editor_idle || ! kill -0 "$PID" 2> /dev/null'
kill -0 "$PID" 2> /dev/null || fail "the editor ended: $(tail -3 "$WORK/err.log")"
# Without the error the script would prove nothing.
grep -q "X error ignored" "$WORK/err.log" || fail "no X error reached the editor"
has "Strokes : 1" || fail "the stroke drawn before is gone"

drag "$X0" $((YM + 60)) "$X1" $((YM + 60))
strokes 2
close_editor
echo "drop source gone ok"
