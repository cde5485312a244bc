# The View menu as a user meets it: it stays open while "+" is pressed twice,
# "Ajuster" fits the page, "⟳ 15°" turns it (with the hint about the aids
# that rest meanwhile) and "0°" puts it back; "Sombre" darkens the interface
# and is stored; "Grille" shows the grid; with "Règles" on, a guide is pulled
# from the top ruler onto the page and dragged back off it. Widgets are found
# through the widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor
HINT="Règles, guides, pot de peinture et détourage inactifs tant que la vue est tournée."

wait_for 'has "Vue" "##morv_top" && has "Traits : 0"'
# The page starts fitted to the window; the steps below start from 100 %.
xdotool key ctrl+0
wait_for 'has "100 %" "##morv_top"'
click Vue "##morv_top"
wait_for 'has "Ajuster" "##Menu_"'
in_menu "+"
in_menu "+"
wait_for 'has "144 %" "##morv_top"'
in_menu Ajuster
wait_for '! has "144 %" "##morv_top"'
wshot 0-fit.png

in_menu "⟳ 15°"
wait_for 'has "15°" "##Menu_" && has "$HINT" "##Menu_"'
wshot 1-rotated.png
in_menu "0°"
wait_for '! has "$HINT" "##Menu_"'

in_menu Sombre
wait_for 'grep -q "\"theme\": \"dark\"" "$CONFIG_DIR/settings.json"'
wshot 2-dark.png
in_menu Grille
wshot 3-grid.png
in_menu "Règles"
# The title again closes the menu.
click Vue "##morv_top"
wait_for '! has "Ajuster" "##Menu_"'

# A guide pulled from the top ruler onto the page, then, with the Select
# tool, dragged back onto the ruler.
read_canvas
GX=$((ox + (cx0 + cx1) / 2))
drag "$GX" $((oy + cy0 + 9)) "$GX" $((oy + cy0 + 200))
wait_for 'has "Guide ajouté (glisser sur une règle pour le retirer)."'
wshot 4-guide.png
xdotool key v
wait_for 'grep -qF "Sélection · " "$TRACE"'
# The canvas may move with the Select tool's options bar; the view keeps its
# place on it.
wait_idle
read_canvas
drag "$GX" $((oy + cy0 + 200)) "$GX" $((oy + cy0 + 2))
wait_for 'has "Guide supprimé."'
wshot 5-guide-removed.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
grep -q '"theme": "dark"' "$CONFIG_DIR/settings.json" || fail "the theme was not kept"
echo "view menu ok"
