# Ctrl+P prints through a PDF handed to the desktop's viewer: a stand-in
# xdg-open first on PATH copies the file it is given and then stays open, as
# a viewer does, until the script closes it (or ends, failed or not). The
# status says the viewer has it at once, the window goes on drawing while
# the viewer is open, the viewer is no child of
# the editor, and the copy is a one-page PDF of the document with the stroke
# drawn before. With MORV_SCREENSHOT_DIR set the screenshot and the rendered
# page are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
command -v pdfinfo > /dev/null || fail "pdfinfo missing (scripts/install-deps.sh)"

mkdir -p "$CONFIG_DIR" "$WORK/bin" "$WORK/got"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
cat > "$WORK/bin/xdg-open" << STANDIN
#!/bin/sh
echo "\$#" > "$WORK/got/argc"
echo "\$1" > "$WORK/got/path"
cp "\$1" "$WORK/got/printed.pdf"
echo "\$\$" > "$WORK/got/pid.tmp"
mv "$WORK/got/pid.tmp" "$WORK/got/pid"
exec tail -f /dev/null
STANDIN
chmod +x "$WORK/bin/xdg-open"
trap 'end_editor; if [[ -s $WORK/got/pid ]]; then kill "$(cat "$WORK/got/pid")" 2> /dev/null || true; fi
  rm -rf "$WORK"' EXIT
export PATH="$WORK/bin:$PATH"
# The print file's private folder, inside this test's folder.
mkdir -m 700 "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"

start_traced_editor
wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && grep -q "Strokes : 0" "$TRACE"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 3))
Y0=$((oy + cy0 + (cy1 - cy0) / 3))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
Y1=$((oy + cy0 + (cy1 - cy0) / 2))
xdotool mousemove "$X0" "$Y0"
wait_idle
xdotool mousedown 1
wait_idle
for ((i = 1; i <= 12; i++)); do
  xdotool mousemove $((X0 + (X1 - X0) * i / 12)) $((Y0 + (Y1 - Y0) * i / 12))
  sleep 0.05
done
xdotool mouseup 1
wait_for 'grep -q "Strokes : 1" "$TRACE"'

started=$SECONDS
xdotool key ctrl+p
wait_for 'grep -qF "PDF opened in the system viewer — print from there." "$TRACE" && [[ -s $WORK/got/pid ]]'
viewer=$(cat "$WORK/got/pid")
kill -0 "$viewer" 2> /dev/null || fail "the stand-in viewer is not open"
((SECONDS - started < 8)) || fail "Print waited $((SECONDS - started)) s for the viewer"
# The window keeps drawing while the viewer is open: a second stroke lands.
xdotool mousemove "$X0" "$Y1"
wait_idle
xdotool mousedown 1
# Drawn before the moves come: a press, its moves and the release taken in
# by one slow frame are a click, not a stroke.
wait_idle
for ((i = 1; i <= 6; i++)); do
  xdotool mousemove $((X0 + (X1 - X0) * i / 6)) "$Y1"
  sleep 0.05
done
xdotool mouseup 1
wait_for 'grep -q "Strokes : 2" "$TRACE"'
kill -0 "$viewer" 2> /dev/null || fail "the viewer closed before the window drew again"
shot printed.png
# Nothing of the editor waits for the viewer or is left to reap.
[[ $(ps -o ppid= -p "$viewer" | tr -d ' ') != "$PID" ]] || fail "the viewer is the editor's child"
kill "$viewer"
! ps -o stat= --ppid "$PID" | grep -q Z || fail "the editor left a zombie child"

[[ $(cat "$WORK/got/argc") == 1 ]] || fail "xdg-open got $(cat "$WORK/got/argc") arguments"
[[ $(cat "$WORK/got/path") == "$WORK/run/morvantine/morvantine-impression.pdf" ]] ||
  fail "printed $(cat "$WORK/got/path")"
info=$(pdfinfo "$WORK/got/printed.pdf") || fail "pdfinfo cannot read the print file"
grep -Eq '^Pages: +1$' <<< "$info" || fail "not one page: $info"
grep -Eq '^Page size: +1280 x 800 pts' <<< "$info" || fail "not the document's size: $info"

pdftoppm -r 18 -png -singlefile "$WORK/got/printed.pdf" "$SHOTS/page" || fail "pdftoppm failed"
expect_colour "$SHOTS/page.png" 2 2 "250 250 252" "the page's corner"
# The stroke is the only ink on the page.
dark=$(convert "$SHOTS/page.png" -colorspace gray -threshold 40% -negate -format '%[fx:mean*w*h]' info:)
((${dark%.*} > 10)) || fail "no stroke on the printed page ($dark dark pixels)"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "print pdf ok"
