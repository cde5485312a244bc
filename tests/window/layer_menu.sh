# The Layer menu as a user meets it: "Ajouter" adds "Calque 2", the
# adjustment submenu's "Négatif" turns the page dark, the fill submenu's
# "Dégradé radial" covers it with a white-to-black disc, and "Grouper avec le
# dessous" groups the top two layers. Widgets are found through the widget
# trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the screenshots are kept
# there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor
# layer_menu ITEM...: an item of the Layer menu; the whole menu then closes.
layer_menu() {
  menu Calque "$@"
  wait_for menu_closed
}
# The page's colour at its centre, read from a screenshot.
page_centre() {
  read_canvas
  pixel "$1" $(((cx0 + cx1) / 2)) $(((cy0 + cy1) / 2))
}

wait_for 'has "Calque" "##morv_top" && has "Traits : 0"'
layer_menu Ajouter
wait_for 'has "Calque 2 (0)"'
# The whole page in view, and a stroke of the default ink across its middle
# on the new layer.
click "$(printf '\xee\x98\xa6')" "##morv_bottom"
read_canvas
MX=$((ox + (cx0 + cx1) / 2)) MY=$((oy + (cy0 + cy1) / 2))
drag $((MX - 150)) "$MY" $((MX - 20)) "$MY"
wait_for 'has "Traits : 1"'
wshot 1-added.png
colour_near "$SHOTS/1-added.png" $((MX - 80)) "$MY" 3 "20 20 30" || fail "no stroke drawn"

OPEN_SHOT=2-adjustment-submenu.png layer_menu "Ajouter un calque d'ajustement" "Négatif"
ADDED="Calque d'ajustement « Négatif » ajouté."
wait_for 'has "$ADDED"'
wshot 2-inverted.png
# The dark ink turns light; the empty page around it has nothing to invert.
colour_near "$SHOTS/2-inverted.png" $((MX - 80)) "$MY" 3 "235 235 225" ||
  fail "the stroke is not inverted"

OPEN_SHOT=3-fill-submenu.png layer_menu "Nouveau calque de remplissage" "Dégradé radial"
wait_for 'has "Calque de remplissage « Dégradé radial » ajouté."'
wshot 3-radial.png
# White in the middle and darker towards the left edge of the page.
read -r r g b <<< "$(page_centre "$SHOTS/3-radial.png")"
((r > 215)) || fail "the radial fill is not white in its centre: $r $g $b"

layer_menu "Grouper avec le dessous"
wait_for 'has "Calques groupés."'
wshot 4-grouped.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layer menu ok"
