# The Brush on an adjustment layer's mask, as a new user meets it: a dark
# stroke under a "Négatif" layer shows light; "Ajouter un masque" starts
# editing the mask, and a Brush drag across the stroke's left part paints
# the mask there: the stroke shows dark again where the Brush passed and
# stays light elsewhere, and the adjustment layer holds no stroke. Outside
# mask editing the Brush is refused with the reason. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor

wait_for 'has "Calque" "##morv_top" && has "Traits : 0"'
# The whole page in view, and a stroke of the default ink across its middle.
click "$(printf '\xee\x98\xa6')" "##morv_bottom"
read_canvas
MX=$((ox + (cx0 + cx1) / 2)) MY=$((oy + (cy0 + cy1) / 2))
drag $((MX - 200)) "$MY" $((MX + 100)) "$MY"
wait_for 'has "Traits : 1"'
wshot 1-stroke.png
colour_near "$SHOTS/1-stroke.png" $((MX - 150)) "$MY" 3 "20 20 30" || fail "no stroke drawn"

menu Calque "Ajouter un calque d'ajustement" "Négatif"
wait_for menu_closed
wait_for 'has "Calque d'"'"'ajustement « Négatif » ajouté."'
wshot 2-inverted.png
colour_near "$SHOTS/2-inverted.png" $((MX - 150)) "$MY" 3 "235 235 225" ||
  fail "the stroke is not inverted"

# Outside mask editing the Brush adds nothing to the adjustment layer.
drag $((MX - 150)) $((MY - 60)) $((MX - 150)) $((MY + 60))
wait_for 'status_has "Calque de réglage : peins son masque ou choisis un autre calque."'
wait_for 'has "Traits : 0"'

click "Ajouter un masque"
wait_for 'has "Éditer le masque"'
# A vertical Brush drag across the stroke's left part paints the mask.
drag $((MX - 150)) $((MY - 60)) $((MX - 150)) $((MY + 60))
wait_idle
xdotool mousemove 0 0
wait_for 'wshot 3-masked.png; colour_near "$SHOTS/3-masked.png" $((MX - 150)) "$MY" 2 "20 20 30"'
# Only the painted part changed: the stroke further right is still inverted,
# and the adjustment layer holds no stroke.
colour_near "$SHOTS/3-masked.png" $((MX + 50)) "$MY" 3 "235 235 225" ||
  fail "the stroke away from the mask's paint is no longer inverted"
has "Traits : 0" || fail "the Brush added strokes to the adjustment layer"

xdotool key ctrl+z
wait_for 'wshot 4-undone.png; colour_near "$SHOTS/4-undone.png" $((MX - 150)) "$MY" 2 "235 235 225"'

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "adjustment mask brush ok"
