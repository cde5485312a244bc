# The window as a desktop user meets it: resizable (not held at one size by
# its hints), opened at its own size on a large screen, laid out again for
# the new size on the next frame when the window grows, and still offering
# every quick control when it shrinks. With MORV_SCREENSHOT_DIR set the three
# screenshots are kept there.
MORV_XVFB_SCREEN=1920x1080x24
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

rect() {
  awk -F'\t' -v l="$1" -v w="$2" '$2 == l && $1 == w { print $3; exit }' "$TRACE" 2> /dev/null || true
}
# canvas_is X1 Y1: the canvas rectangle ends there (its top-left stays put).
canvas_is() {
  local r
  r=($(rect canvas "##morv_centre"))
  [[ ${#r[@]} -eq 4 && ${r[2]} -eq $1 && ${r[3]} -eq $2 ]]
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }

# Fixed-size windows carry equal minimum and maximum sizes in their hints.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q "program specified maximum size" <<< "$hints" && fail "the window cannot be resized: $hints"
read -r width height < <(xwininfo -id "$WIN" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[[ $width -eq 1100 && $height -eq 760 ]] || fail "opened at $width × $height"
wait_for 'canvas_is 830 726'
shot 1-default.png

# Grown: the canvas takes the room, the side panel keeps its width at the
# right edge and the status bar moves to the bottom.
# No window manager keeps it on the screen: moved to the corner first.
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1600 1000
wait_for 'canvas_is 1330 966'
side=($(rect "Calques" "##morv_side"))
((side[0] >= 1330 && side[2] <= 1600)) || fail "side panel at ${side[*]}"
status=($(rect "Pinceau · 6 px" "##morv_bottom"))
((status[1] >= 966 && status[3] <= 1000)) || fail "status bar at ${status[*]}"
shot 2-grown.png

# Shrunk below the width of the menus and the quick controls: the quick
# controls get a row of their own, all inside the window, and still work.
xdotool windowsize "$WIN" 700 500
wait_for 'canvas_is 430 466'
UNDO=$'\xee\x82\x8a'
REDO=$'\xee\x82\x8c'
# The zoom shown between "−" and "+": the page is fitted to the window.
zoom_label() { awk -F'\t' '$1 == "##morv_top" && $2 ~ /^[0-9]+ %$/ { print $2; exit }' "$TRACE" 2> /dev/null; }
ZOOM=$(zoom_label)
[[ -n $ZOOM ]] || fail "no zoom among the quick controls"
for label in "$UNDO" "$REDO" "−" "$ZOOM" "+" FR EN; do
  r=($(rect "$label" "##morv_top"))
  [[ ${#r[@]} -eq 4 ]] || fail "no quick control $label"
  ((r[0] >= 0 && r[2] <= 700 && r[3] <= 500)) || fail "quick control $label at ${r[*]}"
done
plus=($(rect "+" "##morv_top"))
xdotool mousemove --window "$WIN" $(((plus[0] + plus[2]) / 2)) $(((plus[1] + plus[3]) / 2))
wait_idle
firm_click
wait_for '[[ -n "$(zoom_label)" && "$(zoom_label)" != "$ZOOM" ]]'
shot 3-narrow.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "window resize ok"
