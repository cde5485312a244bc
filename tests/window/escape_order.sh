# Escape goes to the nearest thing the user is in. A first run's template
# chooser closes on Escape. While a filter runs in the background, Escape in
# a focused text field (the active layer's name) leaves the field and the
# filter runs on; with the Animation window open, the next Escape closes
# that window and the filter still runs; the Animation window, dragged by its
# title, stays where it was put. Only then does Escape cancel the filter.
# The job is held at its start through MORV_JOB_GATE, so that no machine is
# fast enough to end it before the keys reach it. With MORV_SCREENSHOT_DIR
# set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

FILTER="Aquarelle"
ANIMATION="Animation"
TEMPLATES="Nouveau depuis un modèle"
mkdir -p "$WORK/in"
convert -size 600x400 gradient:'rgb(230,120,40)-rgb(40,60,200)' "PNG32:$WORK/in/photo.png"
install_stub_zenity
answer "$WORK/in/photo.png"
export MORV_JOB_GATE=$WORK/gate
mkdir -p "$MORV_JOB_GATE"

# No settings file: the first run opens the template chooser, in French.
export LANG=fr_FR.UTF-8
unset LC_ALL LC_MESSAGES
start_traced_editor
xdotool windowmove "$WIN" 0 0
resize_window 1280 780
wait_for 'has "Avec contenu de départ" "$TEMPLATES"'
point_at "Avec contenu de départ" "$TEMPLATES"
input_until '! has "Avec contenu de départ" "$TEMPLATES"' xdotool key Escape

menu Fichier "Importer une image…"
wait_for 'status_has "Image importée"'
wait_for menu_closed

# The status line's progress: "NAME · N %" and Annuler, while the job runs.
running() {
  awk -F'\t' -v n="$FILTER · " '$1 == "##morv_bottom" && index($2, n) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null && has "Annuler" "##morv_bottom"
}
touch "$MORV_JOB_GATE/before"
menu Filtres "$FILTER"
wait_for running

# The field takes the keyboard on a click; Escape leaves it, and only it.
click "active_layer_name" "##morv_side"
wshot 1-field.png
xdotool key Escape
# The frames the Escape wakes, then a look: a cancel says so at once.
wait_idle
status_has "Annulé" && fail "Escape in a text field cancelled the filter"
running || fail "Escape in a text field stopped the filter"

# The Animation window, dragged by its title, stays where it was put.
menu Fichier "Animation (frames)…"
wait_for 'has "$ANIMATION" "$ANIMATION"'
read -r x0 y0 x1 y1 <<< "$(settled "$ANIMATION" "$ANIMATION")"
TX=$(((${x0%.*} + ${x1%.*}) / 2)) TY=$((${y0%.*} + 8))
xdotool mousemove --window "$WIN" "$TX" "$TY"
wait_idle
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$WIN" $((TX - step * 40)) $((TY + step * 20))
  sleep 0.05
done
wait_idle
xdotool mouseup 1
moved() {
  local r
  r=($(traced_in "$ANIMATION" "$ANIMATION"))
  ((${#r[@]} == 4 && ${r[0]%.*} <= ${x0%.*} - 200 && ${r[1]%.*} >= ${y0%.*} + 100))
}
poll 30 moved || fail "the Animation window did not follow its title: $(traced_in "$ANIMATION" "$ANIMATION")"
wshot 2-moved.png

# The window in front goes first; the filter runs on.
xdotool key Escape
wait_for '! has "$ANIMATION" "$ANIMATION"'
status_has "Annulé" && fail "the Escape that closed the window cancelled the filter"
running || fail "the Escape that closed the window stopped the filter"

# Nothing in front any more: Escape cancels the filter.
xdotool key Escape
wait_for 'status_has "Annulé : « $FILTER »."'
rm "$MORV_JOB_GATE/before"
wait_for '! running'

close_editor
echo "escape order ok"
