# The Image menu and the resize dialog as a user meets them: a stroke drawn
# on the page, "Redimensionner l'image…" at 50 % applied, "Taille du
# canevas…" with the top-left anchor and a typed width, "Rogner les bords
# vides" down to the stroke, "Retourner horizontalement", and a named size
# from "Taille du document". Widgets are found through the widget trace
# (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor
# image_menu ITEM...: an item of the Image menu; the whole menu then closes.
image_menu() {
  menu Image "$@"
  wait_for menu_closed
}
# Ctrl+click on a drag field, then the number typed and Enter.
type_into() {
  point_at "$1"
  ctrl_click
  xdotool type "$2"
  xdotool key Return
  wait_idle
}

wait_for 'has "Image" "##morv_top" && has "Traits : 0"'
# An L of two strokes left of the page's middle: the flip shows it mirrored.
read_canvas
MX=$((ox + (cx0 + cx1) / 2)) MY=$((oy + (cy0 + cy1) / 2))
drag $((MX - 200)) $((MY - 100)) $((MX - 200)) $((MY + 60))
wait_for 'has "Traits : 1"'
drag $((MX - 200)) $((MY + 60)) $((MX - 60)) $((MY + 60))
wait_for 'has "Traits : 2"'
wshot 1-drawn.png

OPEN_SHOT=2-menu.png image_menu "Redimensionner l'image…"
wait_for 'has "Taille actuelle : 1280×800"'
click "50 %"
wait_for 'has "Conserver les proportions"'
wshot 3-resize-dialog.png
click Appliquer
wait_for 'has "Image redimensionnée : 640×400"'
wait_for '! has "Taille actuelle : 1280×800"'

image_menu "Taille du canevas…"
wait_for 'has "Ancrage du contenu :"'
# The top-left cell: the first "○" of the grid.
click "○"
type_into width 800
wait_for 'has "Taille actuelle : 640×400"'
wshot 4-canvas-dialog.png
click Appliquer
wait_for 'has "Canevas : 800×400"'

image_menu "Rogner les bords vides"
wait_for 'grep -qF "Canevas rogné : " "$TRACE"'
wshot 5-trimmed.png

image_menu "Retourner horizontalement"
wait_for 'has "Retourner horizontalement"'
wshot 6-flipped.png

OPEN_SHOT=7-size-menu.png image_menu "Taille du document" "Écran" "Document par défaut (1280×800)"
wait_for 'has "Canevas : 1280×800"'
wshot 8-default-size.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "image menu ok"
