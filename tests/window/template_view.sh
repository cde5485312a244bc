# A template as a new user first meets it: the promo post chosen on a first
# run shows whole, fitted as "Ajuster" fits it; Escape closes the View menu
# left open after its "Grille" switch, and the grid then shows over the
# template's opaque page; a click inside the page's filled background selects
# it; an area dragged over the page darkens the rest, and Escape drops it.
# Widgets are found through the widget trace (MORV_UI_TRACE); with
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_first_run_editor

# The trace writes a line break in a label as "\n"; awk reads the label from
# the environment, which keeps its backslash.
has_label() {
  L=$1 W=${2:-} awk -F'\t' '$2 == ENVIRON["L"] && index($1, ENVIRON["W"]) > 0 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# Whether the first widget of that label was drawn enabled.
enabled() { awk -F'\t' -v l="$1" '$2 == l { e = $4; exit } END { exit e != 1 }' "$TRACE" 2> /dev/null; }
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_(top|bottom)/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
PAGE="30 41 59"
TEMPLATE='Post promo Instagram\n1080×1080'

wait_for 'has_label "$TEMPLATE" "Nouveau depuis un modèle"'
wait_for 'first=$(label_rect "$TEMPLATE"); sleep 0.3; [[ "$(label_rect "$TEMPLATE")" == "$first" ]]'
click_template() {
  read -r x0 y0 x1 y1 <<< "$(label_rect "$TEMPLATE")"
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  wait_idle
  # A press and release taken in one slow frame are no click at all.
  firm_click
}
click_template
# A window just mapped can lose a click that reaches it before it takes the
# pointer: clicked again while the chooser stays open with the editor idle
# (an editor busy making the page is not asked twice).
for ((try = 1; try < 3; try++)); do
  poll 5 '! has_label "$TEMPLATE" "Nouveau depuis un modèle"' && break
  poll 60 editor_idle || break
  has_label "$TEMPLATE" "Nouveau depuis un modèle" || break
  echo "the click on the template was lost; clicked again" >&2
  click_template
done
# Making the page from the template can take long on a starved machine.
poll 90 'status_has "Modèle chargé avec du contenu à personnaliser."' ||
  fail "the template was not loaded"
wait_for '! has_label "Avec contenu de départ"'

# Fitted: the 1080 × 1080 page spans 95 % of the canvas's shorter side,
# centred, at the zoom Fit gives.
read_canvas
xdotool mousemove 0 0
shot 1-template.png
read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/1-template.png" "30,41,59")"
[[ -n ${py1:-} ]] || fail "no page on the canvas"
side=$(((cx1 - cx0) < (cy1 - cy0) ? (cx1 - cx0) : (cy1 - cy0)))
want=$((side * 95 / 100))
((px1 - px0 >= want - 4 && px1 - px0 <= want + 2 && py1 - py0 >= want - 4 && py1 - py0 <= want + 2)) ||
  fail "the page is not fitted: $px0 $py0 $px1 $py1 in a canvas side of $side"
left=$((px0 - ox - cx0)) right=$((ox + cx1 - px1))
((left - right <= 3 && right - left <= 3)) || fail "the page is not centred: $left | $right"
ZOOM=$(zoom_shown)
FIT=$((side * 9500 / 1080 / 100))
((ZOOM >= FIT - 1 && ZOOM <= FIT + 1)) || fail "the zoom is $ZOOM %, Fit gives $FIT %"

# No grid yet on the page's plain top band.
grid_lines() {
  convert "$1" -crop "$((px1 - px0 - 40))x1+$((px0 + 20))+$((py0 + 12))" txt: |
    awk -F'[ ,:()]+' 'NR > 1 && $5 <= 53 && $5 >= 35 { n++ } END { print n + 0 }'
}
(($(grid_lines "$SHOTS/1-template.png") == 0)) || fail "grid lines before the grid is on"

# The View menu stays open after its switch; Escape closes it, grid on.
click "Vue" "##morv_top"
click "Grille" "##Menu_"
wait_for 'has "Grille" "##Menu_"'
OPEN_SHOT=
wshot 2-view-menu.png
xdotool key Escape
wait_for menu_closed
xdotool mousemove 0 0
shot 3-grid.png
n=$(grid_lines "$SHOTS/3-grid.png")
((n >= 5)) || fail "the grid does not show over the template's page ($n lines)"

# The Select tool (its options bar moves the canvas down); a click inside
# the filled background, far from its outline, selects it.
xdotool key v
wait_for 'has "Devant"'
read_canvas
shot 4-select-tool.png
read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/4-select-tool.png" "30,41,59")"
[[ -n ${py1:-} ]] || fail "no page on the canvas"
enabled "Devant" && fail "something is selected before the click"
xdotool mousemove $((px0 + (px1 - px0) / 6)) $((py0 + 30))
wait_idle
firm_click
wait_for 'enabled "Devant"'

# An area dragged from the canvas's left margin over the page's top-left
# part selects the elements there and darkens the rest of the page; Escape
# drops it all.
drag $((ox + cx0 + 5)) $((py0 + 10)) $(((px0 + px1) / 2)) $(((py0 + py1) / 2))
xdotool mousemove 0 0
OUTSIDE_X=$((px1 - 20)) OUTSIDE_Y=$((py0 + 20))
shot_until "$SHOTS/5-area.png" '! near "$SHOTS/5-area.png" $OUTSIDE_X $OUTSIDE_Y $PAGE'
xdotool key Escape
wait_for '! enabled "Devant"'
shot_until "$SHOTS/6-dropped.png" 'near "$SHOTS/6-dropped.png" $OUTSIDE_X $OUTSIDE_Y $PAGE'

close_editor
