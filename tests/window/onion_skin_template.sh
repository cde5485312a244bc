# The onion skin on an opaque page, as a new user meets it: the promo post
# template chosen on a first run, a second frame added and a mid-grey stroke
# drawn on its dark page, the onion skin ticked and frame 1 shown: the
# stroke's ghost shows over frame 1's own opaque page (it used to lie
# under it, hidden). With MORV_SCREENSHOT_DIR set the screenshots are kept.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_first_run_editor
open_promo_template

menu Fichier "Animation (frames)…"
wait_for 'has "Animation" && has "＋ Ajouter une frame" && menu_closed'
click "＋ Ajouter une frame" "Animation"
wait_for 'has "Animation : 2 frame(s)" && has "Frame 2"'

# A mid grey stroke across an empty part of the dark page (screen points).
click "swatch:quick:9" "##morv_top"
read_page_box
Y=$((py0 + (py1 - py0) * 85 / 100))
X0=$((px0 + (px1 - px0) * 55 / 100)) X1=$((px0 + (px1 - px0) * 90 / 100))
drag "$X0" "$Y" "$X1" "$Y"
wait_for 'has "Traits : 3" "##morv_bottom"'
xdotool mousemove 0 0
shot 1-frame-2.png
MID=$(((X0 + X1) / 2))
expect_colour "$SHOTS/1-frame-2.png" "$MID" "$Y" "130 130 140" "the grey stroke"

click "Pelure d'oignon" "Animation"
click "Frame 1" "Animation"
wait_for 'has "Traits : 2" "##morv_bottom"'
xdotool mousemove 0 0
shot 2-onion.png
read -r r g b <<< "$(pixel "$SHOTS/2-onion.png" "$MID" "$Y")"
read -r pr pg pb <<< "$(pixel "$SHOTS/2-onion.png" "$MID" $((Y + 40)))"
((g > pg + 15)) || fail "the ghost ($r $g $b) does not stand out from the page ($pr $pg $pb)"
((g > r + 10 && g > b + 10)) || fail "the ghost of the stroke is $r $g $b, not green"

close_editor
echo "onion skin template ok"
