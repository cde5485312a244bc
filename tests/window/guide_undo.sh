# A guide as a user meets it between two flips: with "Règles" on, the page
# flipped once, a guide pulled from the top ruler onto it, the page flipped
# again. Ctrl+Z takes the later flip back and the guide stays; a second
# Ctrl+Z takes the guide itself back (its own step, "Guide"), and
# Ctrl+Shift+Z brings it back. Widgets are found through the widget trace
# (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_french_editor
# flip ITEM: an item of the Image menu, once its job has reported (the
# status line then reads the item's text alone).
flip() {
  menu Image "$1"
  wait_for menu_closed
  wait_for "has \"$1\" \"##morv_bottom\""
}
# guide_shown FILE: the guide's row on the page, a few window points around
# GY, holds a blue line (the page is near white, the guide blue-green); it is
# looked at away from the pointer, whose brush ring would hide it.
guide_shown() {
  convert "$1" -crop "1x9+$((GX - 150))+$((GY - 4))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $5 - $3 > 80 { f = 1 } END { exit !f }'
}

wait_for 'has "Vue" "##morv_top" && has "Traits : 0"'
click Vue "##morv_top"
click "Règles" "##Menu_"
click Vue "##morv_top"
wait_for menu_closed
flip "Retourner horizontalement"

# The guide a quarter of the way down the canvas, away from the page's middle
# row, which a vertical flip would leave in place.
read_canvas
GX=$(((cx0 + cx1) / 2)) GY=$((cy0 + (cy1 - cy0) / 4))
drag $((ox + GX)) $((oy + cy0 + 9)) $((ox + GX)) $((oy + GY))
wait_for 'has "Guide ajouté (glisser sur une règle pour le retirer)." "##morv_bottom"'
shot_until "$SHOTS/1-guide.png" 'guide_shown "$SHOTS/1-guide.png"' "$WIN"

flip "Retourner verticalement"
wshot 2-flipped.png
guide_shown "$SHOTS/2-flipped.png" && fail "the vertical flip left the guide where it was"

xdotool key ctrl+z
shot_until "$SHOTS/3-flip-undone.png" 'guide_shown "$SHOTS/3-flip-undone.png"' "$WIN"
xdotool key ctrl+z
shot_until "$SHOTS/4-guide-undone.png" '! guide_shown "$SHOTS/4-guide-undone.png"' "$WIN"
xdotool key ctrl+shift+z
shot_until "$SHOTS/5-guide-redone.png" 'guide_shown "$SHOTS/5-guide-redone.png"' "$WIN"

close_editor
echo "guide undo ok"
