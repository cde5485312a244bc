# The layers panel at the default window size (1100 × 760) as a user meets
# it: with one layer and then with ten, History is open and in view below
# the scroll region without any scrolling, and its header collapses and
# opens it; the panel is also shown at 700 × 500. With MORV_SCREENSHOT_DIR
# set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
MORV_UI_TRACE=$TRACE
xdotool windowmove "$WIN" 0 0
resize_window 1100 760
wait_for '[[ -n "$(panel_rect layers_scroll)" ]]'

ADD=$(printf '\xee\x8f\x94 Add')
zones() { awk -F'\t' '$2 ~ /^zone:/' "$TRACE" | wc -l; }
# The widget lies wholly below the scroll region, inside the window the
# frame was laid out for. What was compared is kept in PLACED, for a
# failure's message.
below_region() {
  local r1 y0 y1 height
  read -r _ _ _ r1 <<< "$(panel_rect layers_scroll)"
  read -r _ y0 _ y1 <<< "$(panel_rect "$1")"
  read -r _ height <<< "$(awk -F'\t' '$1 == "display" { print $2 }' "$TRACE" 2> /dev/null)"
  PLACED="$1 from ${y0:-?} to ${y1:-?}, the region ends at ${r1:-?},"
  PLACED+=" the window is ${height:-?} high"
  [[ -n $y0 && -n $r1 && -n $height ]] && ((${y0%.*} >= ${r1%.*} && ${y1%.*} <= height))
}
# in_view WIDGET WHAT: waits (bounded) until the widget lies below the region.
# The first frames lay the panel out from the heights the frame before
# measured (the top area's, the status bar's), which a start or a resize
# has not settled yet, and a loaded machine can trace one of those. A
# settled frame must show it.
in_view() {
  poll 60 "below_region '$1'" || fail "$2 ($PLACED)"
}
history_open() { [[ -n "$(panel_rect history_list)" ]]; }

# One layer: History is open and in view.
wait_for '[[ "$(zones)" == 1 ]]'
wait_for history_open
in_view History "History is not below the scroll region"
in_view history_list "the History list runs out of the window"
shot panel_one_layer_1100x760.png

# Ten layers: the list above grows inside its region; History stays in
# view, and its header collapses and opens it.
for n in $(seq 2 10); do
  click_settled_until "$WIN" "$ADD" "[[ \$(zones) == $n ]]"
done
in_view history_list "ten layers pushed History out of view"
click_settled_until "$WIN" "History" '! history_open'
click_settled_until "$WIN" "History" history_open
shot panel_ten_layers_1100x760.png

resize_window 700 500
wait_for 'read -r _ _ _ b <<< "$(panel_rect layers_scroll)"; [[ -n $b ]] && ((${b%.*} < 500))'
in_view history_list "the History list is out of view at 700 × 500"
click_settled_until "$WIN" "History" '! history_open'
in_view History "History is out of view at 700 × 500"
shot panel_ten_layers_700x500.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layers panel scroll ok"
