# Renaming a layer at the panel's default width: the field stays inside the
# side panel and the panel neither scrolls sideways nor shifts while the
# field has the keyboard; Enter keeps the new name. A double click still
# opens the field when slow frames come between or around its clicks. With
# MORV_SCREENSHOT_DIR set the two screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
# The editor judges a double click by SDL's pace between the events; a long
# double-click time keeps a starved machine from deciding the checks below,
# and a small radius keeps a press a few points from the last one from
# counting as its third click.
export SDL_MOUSE_DOUBLE_CLICK_TIME=5000 SDL_MOUSE_DOUBLE_CLICK_RADIUS=2
start_traced_editor
xdotool windowmove "$WIN" 0 0

rect() {
  awk -F'\t' -v l="$1" '$2 == l && $1 == "##morv_side" { print $3; exit }' "$TRACE" 2> /dev/null || true
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }

settled "Calque 1 (0)" "##morv_side" > /dev/null
heading=($(settled "Calques" "##morv_side"))
shot 1-before.png
# The pointer on the layer's name where it now is: a try taken as a single
# click picks the layer, and the picked-layers row then moves the list down.
aim_at_name() {
  local name
  name=($(settled "${1:-Calque 1 (0)}" "##morv_side"))
  xdotool mousemove --window "$WIN" $(((name[0] + name[2]) / 2 + ${2:-0})) $(((name[1] + name[3]) / 2))
  wait_idle
}
# Each click held until the editor draws its press would take the two past
# the double-click time: a plain double click, tried at several paces.
double_click_until '[[ -n "$(rect "rename:1")" ]]' aim_at_name
# The click picked the layer: the picked-layers row takes its place above
# the list once no double click can be under way; from then on nothing moves
# while the field has the keyboard.
wait_for '[[ -n "$(rect "Calques sélectionnés : 1")" ]]'
zone=($(settled "zone:1" "##morv_side"))
field=($(settled "rename:1" "##morv_side"))
((field[2] <= zone[2])) || fail "the field (${field[*]}) runs out of the row (${zone[*]})"
[[ "$(rect "Calques")" == "${heading[*]}" ]] || fail "the panel moved: $(rect "Calques")"
shot 2-renaming.png
[[ "$(rect "zone:1")" == "${zone[*]}" ]] || fail "the row moved: $(rect "zone:1")"
[[ "$(rect "rename:1")" == "${field[*]}" ]] || fail "the field moved: $(rect "rename:1")"

# The field opens with its text selected.
xdotool type "Ciel"
xdotool key Return
wait_for '[[ -n "$(rect "Ciel (0)")" ]]'
[[ "$(rect "Calques")" == "${heading[*]}" ]] || fail "the panel moved after the rename"

# Slow frames, made by stopping the editor: both clicks reach one frame, and
# then two frames further apart than the toolkit's double-click time.
xdotool key Return
wait_for '[[ -z "$(rect "rename:1")" ]]'
aim_at_name "Ciel (0)"
kill -STOP "$PID"
xdotool click --repeat 2 --delay 50 1
kill -CONT "$PID"
poll 10 '[[ -n "$(rect "rename:1")" ]]' || fail "a double click within one frame was lost"
xdotool key Return
wait_for '[[ -z "$(rect "rename:1")" ]]'
aim_at_name "Ciel (0)" 6
xdotool click 1
wait_idle
kill -STOP "$PID"
sleep 0.5
xdotool click 1
kill -CONT "$PID"
poll 10 '[[ -n "$(rect "rename:1")" ]]' || fail "a double click split by a slow frame was lost"
xdotool key Return
wait_for '[[ -n "$(rect "Ciel (0)")" ]]'

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layer rename ok"
