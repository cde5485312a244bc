# The keyboard as a user meets it on a loaded machine: four Ctrl+Z sent while
# the editor is stopped undo four strokes; typing "aBI" into a layer's name
# field picks no tool, and Ctrl+A, Ctrl+V there replace the name with the
# clipboard's text and paste nothing onto the canvas; Ctrl+S held down asks
# for one save dialog however long it repeats. With MORV_SCREENSHOT_DIR set
# the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"
command -v xclip > /dev/null || fail "xclip missing (scripts/install-deps.sh)"

install_stub_zenity
mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
# As in layer_rename: SDL's pace decides the double click on the name.
export SDL_MOUSE_DOUBLE_CLICK_TIME=5000 SDL_MOUSE_DOUBLE_CLICK_RADIUS=2
# The frames the editor runs, one a line: what a held key wakes.
export MORV_FRAME_TIMES=$WORK/frame-times
start_traced_editor
xdotool windowmove "$WIN" 0 0

# The status bar shows the current tool after its icon: "↖ Select · 6 px".
tool_is() {
  awk -F'\t' -v t=" $1 · " '$1 == "##morv_bottom" && index($2, t) { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
side_rect() {
  awk -F'\t' -v l="$1" '$2 == l && $1 == "##morv_side" { print $3; exit }' "$TRACE" 2> /dev/null || true
}
# Nothing but the name changed: the tool, the strokes, no paste.
unchanged_but_name() {
  tool_is Select || fail "$1: a letter picked a tool: $(grep -o '[A-Za-z]* · [0-9]* px' "$TRACE" | head -1)"
  has "Strokes : 2" || fail "$1: the strokes changed"
  ! status_has "Pasted" || fail "$1: elements were pasted"
  ! status_has "clipboard" || fail "$1: the canvas's paste ran: $(grep clipboard "$TRACE")"
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 4))
X1=$((ox + cx0 + (cx1 - cx0) / 2))
for ((n = 1; n <= 6; n++)); do
  Y=$((oy + cy0 + (cy1 - cy0) * n / 8))
  drag "$X0" "$Y" "$X1" "$Y"
  strokes "$n"
done

# Four presses queued while the editor cannot read them reach it at once.
wait_idle
kill -STOP "$PID"
xdotool key ctrl+z ctrl+z ctrl+z ctrl+z
kill -CONT "$PID"
strokes 2
wait_quiet
has "Strokes : 2" || fail "four Ctrl+Z did not undo four strokes: $(grep -o 'Strokes : [0-9]*' "$TRACE")"
wshot 1-undone.png

# The name field owns the keyboard: its letters pick no tool.
xdotool key v
wait_for 'tool_is Select'
aim_at_name() {
  local name
  name=($(settled "$1" "##morv_side"))
  xdotool mousemove --window "$WIN" $(((name[0] + name[2]) / 2)) $(((name[1] + name[3]) / 2))
  wait_idle
}
rename_open() { [[ -n "$(side_rect "rename:1")" ]]; }
double_click_until rename_open 'aim_at_name "Layer 1 (2)"'
# The field opens with the old name selected: the letters replace it.
xdotool type "aBI"
wshot 2-typed.png
xdotool key Return
wait_for '[[ -n "$(side_rect "aBI (2)")" ]]'
wait_quiet
unchanged_but_name "typing aBI"

# Ctrl+A and Ctrl+V edit the field, with the system clipboard's text.
printf 'Ciel' | xclip -quiet -selection clipboard 2> /dev/null &
SERVER=$!
wait_for '[[ "$(xclip -selection clipboard -o 2> /dev/null)" == Ciel ]]'
double_click_until rename_open 'aim_at_name "aBI (2)"'
xdotool key ctrl+a ctrl+v
wshot 3-pasted.png
xdotool key Return
wait_for '[[ -n "$(side_rect "Ciel (2)")" ]]'
wait_quiet
unchanged_but_name "Ctrl+A, Ctrl+V"
kill "$SERVER" 2> /dev/null || true
wait "$SERVER" 2> /dev/null || true

# Ctrl+S held: the window system repeats the S; one dialog all the same.
# Once the press's own frames are drawn, only the repeats (from 660 ms on)
# wake the editor: it is held until a second dialog comes or the editor has
# spent 0.3 s of processor time on them. The frames it ran, written down
# once it waits again, show that the repeats reached it.
frames_run() { cat "$MORV_FRAME_TIMES" 2> /dev/null | wc -l; }
wait_quiet
held_from=$(frames_run)
xdotool keydown ctrl+s
poll 30 '[[ $(dialogs_asked) -ge 1 ]]' || fail "Ctrl+S asked for no dialog"
wait_idle
read_ticks "$PID"
ticks_from=$TICKS
poll 60 '[[ $(dialogs_asked) -ge 2 ]] || { read_ticks "$PID" && ((TICKS >= ticks_from + 30)); }' ||
  fail "the held key woke no frames"
xdotool keyup ctrl+s
wait_quiet
[[ $(dialogs_asked) -eq 1 ]] || fail "Ctrl+S held asked for $(dialogs_asked) dialogs"
(($(frames_run) >= held_from + 30)) || fail "the repeats of the held key never reached the editor"

close_editor
echo "keyboard routing ok"
