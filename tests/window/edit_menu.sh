# The Edit menu as a user meets it, on a restored document with two
# overlapping filled rectangles (red under blue), a text and a green brush
# stroke: with the Select tool both rectangles are picked (click, then
# Shift+click on their outlines); Booleans > Union makes one red shape; Undo
# brings both back and clears the selection; Gradient > Linear and Remove
# gradient on both; the red one alone goes to the front (Order > Bring to
# front) and the layer's content lines up with the document's left edge
# (Align > Layers > Left edges); Copy and Paste add a copy; Clear layer
# leaves only the text; and the two window entries show their windows.
# Menus are toolkit windows "##Menu_00" (the Edit menu), "##Menu_01" (its
# submenus) and "##Menu_02" (Align's Layers). With MORV_SCREENSHOT_DIR set
# the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
# Not a first run (the template window stays closed), in French.
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
rect_json() { # id x0 y0 x1 y1 r g b z
  printf '{"id":%s,"points":[{"pos":[%s,%s],"width":2.0},{"pos":[%s,%s],"width":2.0},{"pos":[%s,%s],"width":2.0},{"pos":[%s,%s],"width":2.0},{"pos":[%s,%s],"width":2.0}],"color":[%s,%s,%s,255],"base_width":2.0,"tool":"Brush","fill":true,"z":%s,"gradient":null,"anchors":null,"smooth":false}' \
    "$1" "$2" "$3" "$4" "$3" "$4" "$5" "$2" "$5" "$2" "$3" "$6" "$7" "$8" "$9"
}
GREEN_STROKE='{"id":4,"points":[{"pos":[470.0,60.0],"width":10.0},{"pos":[560.0,200.0],"width":10.0}],"color":[30,160,60,255],"base_width":10.0,"tool":"Brush","fill":false,"z":4.0,"gradient":null,"anchors":null,"smooth":true}'
TEXT='{"id":3,"pos":[60.0,320.0],"text":"Bonjour","size":40.0,"color":[20,20,30,255],"z":3.0}'
cat > "$STATE_DIR/recovery.json" << JSON
{"layers":[{"id":1,"name":"Esquisse","visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"strokes":[$(rect_json 1 80 60 300 220 200 30 30 1.0),$(rect_json 2 200 140 440 300 30 60 200 2.0),$GREEN_STROKE],"texts":[$TEXT],"images":[],"raster_png":"","raster_origin":[0,0],"adjustment":null,"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null}],"active_layer":0,"size":[600,400],"next_layer_id":2,"next_z":5.0,"format_version":1,"named_selections":[],"guides":[],"frames":[],"active_frame":0}
JSON
start_traced_editor

# rect LABEL [WINDOW-PREFIX]: "x0 y0 x1 y1" (window points) of the widget.
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' "$TRACE" 2> /dev/null
}
in_trace() { [[ -n "$(rect "$1" "${2:-}")" ]]; }
enabled() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $4; exit }' "$TRACE"
}
# Down and up a few frames apart: a click within one frame can be missed.
press() {
  xdotool mousedown 1
  wait_idle
  xdotool mouseup 1
}
# point LABEL [WINDOW-PREFIX]: the pointer on the widget's centre.
point() {
  local x0 y0 x1 y1 ox oy
  wait_for "in_trace \"$1\" \"${2:-}\""
  read -r x0 y0 x1 y1 <<< "$(rect "$1" "${2:-}")"
  read -r ox oy <<< "$(window_origin)"
  xdotool mousemove $((ox + (x0 + x1) / 2)) $((oy + (y0 + y1) / 2))
  wait_idle
}
click() {
  point "$1" "${2:-}"
  press
  wait_idle
}
# edit ENTRY... ITEM: opens the Edit menu, rests on each submenu entry in
# turn and clicks the last label in the innermost menu; the menu closes.
edit() {
  click "Édition" "##morv_top"
  local depth=0 label
  for label in "$@"; do
    if ((depth == $# - 1)); then
      click "$label" "##Menu_0$depth"
    else
      point "$label" "##Menu_0$depth"
    fi
    depth=$((depth + 1))
  done
  wait_for '! in_trace "Effacer le calque" "##Menu_00"'
}
# colour_count FILE "R,G,B": how many canvas pixels have that colour.
colour_count() {
  local x0 y0 x1 y1 ox oy
  read -r x0 y0 x1 y1 <<< "$(rect canvas)"
  read -r ox oy <<< "$(window_origin)"
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$((ox + x0))+$((oy + y0))" +repage -fuzz 5% \
    -fill black +opaque "srgb($2)" -fill white -opaque "srgb($2)" -format '%[fx:round(mean*w*h)]' info:
}
# colour_box FILE "R,G,B": the screen box "x0 y0 x1 y1" of that colour on the canvas.
colour_box() {
  local x0 y0 x1 y1 ox oy
  read -r x0 y0 x1 y1 <<< "$(rect canvas)"
  read -r ox oy <<< "$(window_origin)"
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$((ox + x0))+$((oy + y0))" +repage -fuzz 5% \
    -fill black +opaque "srgb($2)" -fill white -opaque "srgb($2)" -format '%@' info: |
    awk -F'[x+]' -v x="$((ox + x0))" -v y="$((oy + y0))" \
      '{ print x + $3, y + $4, x + $3 + $1 - 1, y + $4 + $2 - 1 }'
}
RED="200,30,30"
BLUE="30,60,200"
GREEN="30,160,60"
# pick_both: the red rectangle's left edge, then Shift and the blue one's
# right edge. A shape is hit on its outline, within half its width (1 px).
pick_both() {
  xdotool mousemove $((rx0 + 1)) $((ry0 + 20))
  wait_idle
  press
  xdotool mousemove "$bx1" $((by1 - 20))
  xdotool keydown shift
  wait_idle
  press
  wait_idle
  xdotool keyup shift
  wait_idle
  expect_entries "Booléens" 1
}
# expect_entries LABEL 0|1...: opens the Edit menu, checks whether each
# entry is enabled, and closes it again with a click on its title.
expect_entries() {
  click "Édition" "##morv_top"
  wait_for 'in_trace "Effacer le calque" "##Menu_00"'
  while (($# > 0)); do
    [[ $(enabled "$1" "##Menu_00") == "$2" ]] || fail "'$1' is not in the enabled state $2"
    shift 2
  done
  click "Édition" "##morv_top"
  wait_for '! in_trace "Effacer le calque" "##Menu_00"'
}

wait_for '[[ -n "$(rect "Restaurer")" && -n "$(window_origin)" ]]'
# The window was just mapped: a click that reaches it before it takes the
# pointer is lost, and is given again.
click_settled_until "$WIN" "Restaurer" '! in_trace "Restaurer"'
click "Sélection (V)" "##morv_top"
shot 0-restored.png
read -r rx0 ry0 rx1 ry1 <<< "$(colour_box "$SHOTS/0-restored.png" "$RED")"
read -r bx0 by0 bx1 by1 <<< "$(colour_box "$SHOTS/0-restored.png" "$BLUE")"
[[ -n ${rx0:-} && -n ${bx0:-} ]] || fail "the two rectangles are not on the screen"
# The centre of the overlap.
OX=$(((bx0 + rx1) / 2))
OY=$(((by0 + ry1) / 2))
expect_colour "$SHOTS/0-restored.png" "$OX" "$OY" "30 60 200" "after the restore"

pick_both
edit "Booléens" "Union"
wait_for 'has "Union appliquée."'
shot 1-union.png
(($(colour_count "$SHOTS/1-union.png" "$BLUE") == 0)) || fail "blue is left after the union"
expect_colour "$SHOTS/1-union.png" "$OX" "$OY" "200 30 30" "the union takes the lower shape's colour"
expect_colour "$SHOTS/1-union.png" $((bx1 - 10)) $((by1 - 10)) "200 30 30" "the union covers the blue corner"

edit "↶ Annuler (Ctrl+Z)"
shot 2-undone.png
expect_colour "$SHOTS/2-undone.png" "$OX" "$OY" "30 60 200" "after the undo"
# The undo cleared the selection.
expect_entries "Copier (Ctrl+C)" 0 "Booléens" 0 "↷ Rétablir (Ctrl+Shift+Z)" 1

pick_both
edit "Dégradé" "Linéaire"
wait_for 'has "Dégradé appliqué à 2 forme(s)."'
shot 4-gradient.png
(($(colour_count "$SHOTS/4-gradient.png" "255,255,255") > 100)) || fail "no gradient towards white"
edit "Dégradé" "Retirer le dégradé"
wait_for 'has "Dégradé retiré de 2 forme(s)."'
shot 5-gradient-removed.png
expect_colour "$SHOTS/5-gradient-removed.png" "$OX" "$OY" "30 60 200" "after removing the gradient"

# The red one alone (a click without Shift replaces the selection).
xdotool mousemove $((rx0 + 1)) $((ry0 + 20))
wait_idle
press
wait_idle
expect_entries "Copier (Ctrl+C)" 1 "Booléens" 0
edit "Disposition" "Premier plan (Ctrl+Shift+])"
shot 6-front.png
expect_colour "$SHOTS/6-front.png" "$OX" "$OY" "200 30 30" "after bring to front"

# The text begins left of everything else: it goes to the document's edge.
edit "Aligner" "Calques" "Bords gauches"
wait_for 'has "Calque aligné."'
shot 7-layer-aligned.png
read -r ax0 _ _ _ <<< "$(colour_box "$SHOTS/7-layer-aligned.png" "$RED")"
((ax0 < rx0 - 10)) || fail "the layer did not move left (red from $rx0 to $ax0)"

edit "Copier (Ctrl+C)"
wait_for 'has "Copié."'
edit "Coller (Ctrl+V)"
wait_for 'has "Collé."'
wait_for 'has "Traits : 4"'
shot 8-pasted.png

edit "Effacer le calque"
wait_for 'has "Traits : 0"'
shot 9-cleared.png
for colour in "$RED" "$BLUE" "$GREEN"; do
  (($(colour_count "$SHOTS/9-cleared.png" "$colour") == 0)) || fail "$colour is left after clearing"
done
(($(colour_count "$SHOTS/9-cleared.png" "20,20,30") > 50)) || fail "the text went with the strokes"

edit "🎨 Presets de style…"
wait_for 'in_trace "🎨 Presets de style"'
shot 10-style-presets.png
edit "🖌 Bibliothèque de brosses…"
wait_for 'in_trace "🖌 Bibliothèque de brosses"'
shot 11-brush-library.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "edit menu ok"
