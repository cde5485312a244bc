# A filter on a 4096 × 4096 picture runs in the background: the status line
# shows its name, its progress and "Annuler"; a drag on the canvas meanwhile
# is refused with "Patiente : …" while frames keep coming (the progress
# moves during the drag); Annuler, then Escape, leave the picture as it was
# and say "Annulé : « FILTER »."; left to run, the filter ends with its
# report. The job is held at its start and its end through MORV_JOB_GATE, so
# that no machine is fast enough to end it before the keys reach it.
# With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

FILTER="Peinture à l'huile"
mkdir -p "$CONFIG_DIR" "$WORK/in"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
convert -size 4096x4096 gradient:'rgb(230,120,40)-rgb(40,60,200)' "PNG32:$WORK/in/photo.png"
install_stub_zenity
answer "$WORK/in/photo.png"
export MORV_JOB_GATE=$WORK/gate
mkdir -p "$MORV_JOB_GATE"

start_french_editor
wait_for 'has "Fichier" "##morv_top"'
menu Fichier "Importer une image…"
wait_for 'status_has "Image importée"'
wait_for menu_closed
read -r CX CY <<< "$(canvas_centre)"
# The reference every later shot is compared with: taken only once the
# picture is drawn whole (its textures and their smaller levels are made
# beside the frames, which a loaded machine may take more than seconds to
# end), where a shot that merely stopped changing may still show less.
wait_quiet
wshot 1-photo.png
# The canvas's pixels that differ from the first shot's.
read -r X0 Y0 X1 Y1 <<< "$(traced canvas)"
CROP="$((${X1%.*} - ${X0%.*} - 4))x$((${Y1%.*} - ${Y0%.*} - 4))+$((${X0%.*} + 2))+$((${Y0%.*} + 2))"
changed() {
  convert "$SHOTS/1-photo.png" -crop "$CROP" +repage "$WORK/a.png"
  convert "$1" -crop "$CROP" +repage "$WORK/b.png"
  compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 | awk '{ print int($1) }'
}

# The status line's progress: "NAME · N %", or nothing.
percent() {
  awk -F'\t' -v n="$FILTER · " '$1 == "##morv_bottom" && index($2, n) == 1 {
    sub(/.* · /, "", $2); sub(/ %$/, "", $2); print $2; exit }' "$TRACE" 2> /dev/null
}
running() { [[ -n "$(percent)" ]] && has "Annuler" "##morv_bottom"; }

# A click on a widget of the bottom bar without waiting for the editor to
# go idle: it never does while the job runs.
click_now() {
  local r=()
  # The trace is rewritten every frame: a read may fall between two.
  CLICK_NOW=$1
  poll 60 'r=($(rect "$CLICK_NOW" "##morv_bottom")); ((${#r[@]} == 4))' ||
    fail "no $1 on the status line"
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
}

touch "$MORV_JOB_GATE/before"
menu Filtres "$FILTER"
wait_for running
# Taken at once: a settled picture waits for an idle editor, which it never
# is while a job runs.
import -window "$WIN" "$SHOTS/2-progress.png"
click_now "Annuler"
wait_for '! running'
wait_for 'status_has "Annulé : « $FILTER »."'
status_has "Filtre appliqué" && fail "a cancelled filter reported itself applied"
wait_quiet
wshot 3-cancelled.png
(($(changed "$SHOTS/3-cancelled.png") == 0)) ||
  fail "Annuler changed $(changed "$SHOTS/3-cancelled.png") pixels of the canvas"

# Escape cancels too.
menu Filtres "$FILTER"
wait_for running
xdotool key Escape
wait_for '! running'
wait_for 'status_has "Annulé : « $FILTER »."'
status_has "Filtre appliqué" && fail "a filter cancelled by Escape reported itself applied"
wait_quiet
wshot 4-escaped.png
(($(changed "$SHOTS/4-escaped.png") == 0)) || fail "Escape changed the picture"

# A drag over the picture while the job runs: refused, and frames keep
# coming while the button is held (the progress moves on once the job may
# start its work); left to run, the job ends with the edit and its report.
touch "$MORV_JOB_GATE/after"
menu Filtres "$FILTER"
wait_for running
p0=$(percent)
# The trace is rewritten every frame: a read between two finds no line.
moved() { local p; p=$(percent); [[ -n "$p" ]] && ((p > p0)); }
xdotool mousemove --window "$WIN" $((CX - 60)) "$CY"
xdotool mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove --window "$WIN" $((CX - 60 + step * 15)) $((CY + step * 5)); done
wait_for 'status_has "Patiente : « $FILTER » en cours."'
rm "$MORV_JOB_GATE/before"
poll 240 'moved' || fail "no frame during the drag: $(percent) % (was $p0 %)"
running || fail "the progress line went before the job's end"
import -window "$WIN" "$SHOTS/5-drag-refused.png"
xdotool mousemove --window "$WIN" $((CX + 40)) $((CY + 40))
xdotool mouseup 1
rm "$MORV_JOB_GATE/after"
# The whole filter runs once the gate opens: minutes under the sanitizers
# on two cores shared with another script.
poll 300 'status_has "Filtre appliqué : $FILTER"' || fail "the filter never ended: $(percent) %"
running && fail "the progress line outlived the job"
wshot 6-applied.png

close_editor
echo "filter job ok"
