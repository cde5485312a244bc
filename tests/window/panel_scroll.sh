# The layers panel at the default window size (1100 × 760) as a user meets
# it: with one layer and then with ten, the History section is scrolled into
# view with the mouse wheel and its header opens and collapses it; the panel
# is also shown at 700 × 500. With MORV_SCREENSHOT_DIR set the screenshots
# are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
MORV_UI_TRACE=$TRACE
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1100 760
wait_for '[[ -n "$(panel_rect layers_scroll)" ]]'

ADD=$(printf '\xee\x8f\x94 Add')
zones() { awk -F'\t' '$2 ~ /^zone:/' "$TRACE" | wc -l; }
# The widget lies wholly inside the scroll region.
in_view() {
  local x0 r0 x1 r1 y0 y1
  read -r x0 r0 x1 r1 <<< "$(panel_rect layers_scroll)"
  read -r _ y0 _ y1 <<< "$(panel_rect "$1")"
  [[ -n $y0 ]] && ((${y0%.*} >= ${r0%.*} && ${y1%.*} <= ${r1%.*}))
}
history_open() { [[ -n "$(panel_rect history_list)" ]]; }

# One layer: History is reached and opened.
wait_for '[[ "$(zones)" == 1 ]]'
click_settled_until "$WIN" "History" history_open
in_view "History" || fail "History was clicked outside the panel's view"
shot panel_one_layer_1100x760.png

# Ten layers: the section below the list has moved down, out of view; the
# wheel brings History back and its header collapses and opens it again.
for n in $(seq 2 10); do
  click_settled_until "$WIN" "$ADD" "[[ \$(zones) == $n ]]"
done
click_settled_until "$WIN" "History" '! history_open'
in_view "History" || fail "History was clicked outside the panel's view"
click_settled_until "$WIN" "History" history_open
shot panel_ten_layers_1100x760.png

xdotool windowsize "$WIN" 700 500
wait_for 'read -r _ _ _ b <<< "$(panel_rect layers_scroll)"; [[ -n $b ]] && ((${b%.*} < 500))'
click_settled_until "$WIN" "History" '! history_open'
in_view "History" || fail "History was clicked outside the panel's view at 700 × 500"
shot panel_ten_layers_700x500.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layers panel scroll ok"
