# The template, element library, selection refine and documentation windows
# as a new user meets them: a first run in a French locale opens New from
# template; the promo post template loads and five Ctrl+Z empty the page; File
# opens the window again for a preset size; the Edit menu's library adds a
# heart in the middle; a rectangle selection grows through Edit > Selection
# mask > Dilate; the About menu opens the documentation on its Shapes
# section. Widgets are found through the widget trace (MORV_UI_TRACE); with
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

# No settings file: the first run, in the language of the locale.
export LANG=fr_FR.UTF-8
unset LC_ALL LC_MESSAGES
start_traced_editor
xdotool windowmove "$WIN" 0 0
resize_window 1280 800

# has LABEL [WINDOW-PART]: the widget is in the latest trace, in a window
# whose name holds WINDOW-PART. The trace writes a line break in a label as
# "\n", which the label is given with; awk reads it from the environment,
# which keeps its backslash.
has() {
  L=$1 W=${2:-} awk -F'\t' '$2 == ENVIRON["L"] && index($1, ENVIRON["W"]) > 0 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
rect() {
  L=$1 W=${2:-} awk -F'\t' '$2 == ENVIRON["L"] && index($1, ENVIRON["W"]) > 0 { print $3; exit }' \
    "$TRACE"
}
status_is() { has "$1" "##morv_bottom"; }
# click LABEL [WINDOW-PART]: once the widget has stopped moving.
click() {
  local r=""
  CLICK_WIDGET=("$@")
  poll 60 'r=$(rect "${CLICK_WIDGET[@]}"); sleep 0.2; [[ -n $r && "$(rect "${CLICK_WIDGET[@]}")" == "$r" ]]' ||
    [[ -n $r ]] || fail "no widget '$1'"
  read -r x0 y0 x1 y1 <<< "$r"
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  wait_idle
  firm_click
  wait_idle
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }
TEMPLATE_WINDOW="Nouveau depuis un modèle"

wait_for 'has "Avec contenu de départ" "$TEMPLATE_WINDOW"'
has 'Post promo Instagram\n1080×1080' "$TEMPLATE_WINDOW" || fail "no promo post template"
shot 1-template-window.png

click 'Post promo Instagram\n1080×1080' "$TEMPLATE_WINDOW"
wait_for 'status_is "Modèle chargé avec du contenu à personnaliser."'
wait_for '! has "Avec contenu de départ"'
has "Calque 1 · 1080×1080" "##morv_bottom" || fail "the page is not 1080×1080"
has "PROMO" || fail "the PROMO text is not in the layer's element list"
shot 2-promo-post.png
# The background rectangle fills the page: its dark blue above the title,
# on the page shown whole (centred, 95 % of the canvas's shorter side).
read_canvas
SIDE=$(((cx1 - cx0) < (cy1 - cy0) ? (cx1 - cx0) : (cy1 - cy0)))
BX=$(((cx0 + cx1) / 2)) BY=$(((cy0 + cy1) / 2 - SIDE * 4 / 10))
expect_colour "$SHOTS/2-promo-post.png" "$BX" "$BY" "30 41 59" "the background"

for _ in 1 2 3 4 5; do
  xdotool key ctrl+z
  wait_idle
done
wait_for '! has "PROMO"'
shot 3-undone.png
expect_colour "$SHOTS/3-undone.png" "$BX" "$BY" "250 250 252" "the empty page"

click "Fichier" "##morv_top"
click "Nouveau depuis un modèle…"
wait_for 'has "Avec contenu de départ" "$TEMPLATE_WINDOW"'
click 'Story / Reel\n1080×1920' "$TEMPLATE_WINDOW"
# The page emptied by undo differs from the template as loaded: it asks first.
click "Ne pas enregistrer" "##unsaved"
wait_for 'status_is "Nouveau document 1080×1920."'

click "Édition" "##morv_top"
click "✨ Bibliothèque d'éléments…"
wait_for 'has "Cœur" "Bibliothèque"'
click "Cœur" "Bibliothèque"
wait_for 'status_is "Élément « Cœur » ajouté."'
wait_for '! has "Cœur" "Bibliothèque"'
shot 4-heart.png
# The heart, centred on the page, crosses the middle column of the canvas
# above and below its centre (its notch and its tip).
dark_in_middle() {
  convert "$SHOTS/4-heart.png" -crop "1x$1+$(((cx0 + cx1) / 2))+$2" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 80 && $5 < 80 && $6 < 80 { n++ } END { exit !(n > 0) }'
}
MID_Y=$(((cy0 + cy1) / 2))
dark_in_middle 200 $((MID_Y - 200)) || fail "no heart above the middle of the page"
dark_in_middle 200 "$MID_Y" || fail "no heart below the middle of the page"

# A rectangle selection in the top-left part of the page (shown whole),
# clear of the heart.
xdotool key v
read_canvas
shot 5-select-tool.png
read -r PX0 PY0 PX1 PY1 <<< "$(canvas_colour_box "$SHOTS/5-select-tool.png" "250,250,252")"
[[ -n ${PY1:-} ]] || fail "no page on the canvas"
SX0=$((PX0 - ox + 60)) SY0=$((PY0 - oy + 60))
SX1=$((SX0 + 200)) SY1=$((SY0 + 140))
drag $((ox + SX0)) $((oy + SY0)) $((ox + SX1)) $((oy + SY1))
shot 5-selection.png
# Outside the selected area the page is darkened: 10 points left of it,
# within the 60 px the selection then grows by at the fitted zoom.
OUT_X=$((SX0 - 10)) OUT_Y=$(((SY0 + SY1) / 2))
near "$SHOTS/5-selection.png" $OUT_X $OUT_Y 250 250 252 &&
  fail "no selection: the page left of it is not darkened"

click "Édition" "##morv_top"
click "Masque de sélection"
click "Dilater…"
wait_for 'has "Rayon (px) :"'
# The slider pulled to its right end: a radius of 60.
read -r x0 y0 x1 y1 <<< "$(rect refine_radius)"
xdotool mousemove --window "$WIN" $((${x0%.*} + 4)) $(((${y0%.*} + ${y1%.*}) / 2))
xdotool mousedown 1
wait_idle
xdotool mousemove --window "$WIN" $((${x1%.*} + 40)) $(((${y0%.*} + ${y1%.*}) / 2))
wait_idle
xdotool mouseup 1
click "Appliquer"
wait_for 'status_is "Sélection dilatée."'
wait_for '! has "Rayon (px) :"'
shot 6-dilated.png
expect_colour "$SHOTS/6-dilated.png" $OUT_X $OUT_Y "250 250 252" "the page the selection grew over"

click "À propos" "##morv_top"
click "📖 Documentation des outils"
wait_for 'has "Guide des outils" "Documentation de Morvantine"'
click "Formes" "Documentation de Morvantine"
wait_for 'has "Ligne (L)" "Documentation de Morvantine"'
has "Étoile" "Documentation de Morvantine" || fail "the Shapes section is not whole"
shot 7-documentation.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "floating windows ok"
