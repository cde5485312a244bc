# Opening a large project through "Ouvrir… (Ctrl+O)" runs in the background:
# the unsaved-changes question comes first, then the status line shows
# "Ouvrir… · N %" with "Annuler" while the window keeps drawing; Escape
# cancels and the picture on the page before stays as it was; opened again
# and left to run, the project becomes the document ("Projet ouvert.").
# The job is held at its start and its end through MORV_JOB_GATE, so that no
# machine is fast enough to end it before the keys reach it.
# With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$WORK/in"
# Six layers of noise, which PNG cannot squeeze: the progress has a way to go.
convert -size 2048x2048 xc:gray +noise Random -alpha on "PNG32:$WORK/noise.png"
base64 -w0 "$WORK/noise.png" > "$WORK/noise.b64"
PROJECT=$WORK/in/grand.json
{
  printf '{"format_version":1,"size":[2048,2048],"active_layer":0,"next_layer_id":7,"next_z":1.0,'
  printf '"named_selections":[],"guides":[],"frames":[],"active_frame":0,"layers":['
  for i in 1 2 3 4 5 6; do
    ((i > 1)) && printf ','
    printf '{"id":%d,"name":"Bruit %d","visible":true,"opacity":1.0,"blend":"Normal",' "$i" "$i"
    printf '"clip":false,"group":null,"strokes":[],"texts":[],"images":[],"adjustment":null,'
    printf '"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,'
    printf '"lock_position":false,"lock_alpha":false,"color_tag":null,"raster_origin":[0,0],"raster_png":"'
    cat "$WORK/noise.b64"
    printf '"}'
  done
  printf ']}'
} > "$PROJECT"
rm "$WORK/noise.b64"
convert -size 200x100 xc:'rgb(200,40,40)' "$WORK/in/brique.png"
install_stub_zenity
answer "$WORK/in/brique.png" "$PROJECT" "$PROJECT"
export MORV_JOB_GATE=$WORK/gate
mkdir -p "$MORV_JOB_GATE"

start_french_editor
wait_for 'has "Fichier" "##morv_top"'
menu Fichier "Importer une image…"
wait_for 'status_has "Image importée"'
wait_for menu_closed
read -r CX CY <<< "$(canvas_centre)"
wshot 1-before.png
read -r X0 Y0 X1 Y1 <<< "$(traced canvas)"
CROP="$((${X1%.*} - ${X0%.*} - 4))x$((${Y1%.*} - ${Y0%.*} - 4))+$((${X0%.*} + 2))+$((${Y0%.*} + 2))"
# The canvas's pixels that differ from the first shot's.
changed() {
  convert "$SHOTS/1-before.png" -crop "$CROP" +repage "$WORK/a.png"
  convert "$1" -crop "$CROP" +repage "$WORK/b.png"
  compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 | awk '{ print int($1) }'
}

# The status line's progress: "Ouvrir… · N %", or nothing.
percent() {
  awk -F'\t' -v n="Ouvrir… · " '$1 == "##morv_bottom" && index($2, n) == 1 {
    sub(/.* · /, "", $2); sub(/ %$/, "", $2); print $2; exit }' "$TRACE" 2> /dev/null
}
running() { [[ -n "$(percent)" ]] && has "Annuler" "##morv_bottom"; }

# The placed picture is an unsaved change: the question comes before any
# reading, and the open starts only once it is answered.
menu Fichier "Ouvrir… (Ctrl+O)"
wait_for 'grep -q "^##unsaved" "$TRACE"'
running && fail "the open started before the question was answered"
touch "$MORV_JOB_GATE/before"
answer_unsaved "Ne pas enregistrer"
wait_for running
wshot 2-progress.png
xdotool key Escape
wait_for '! running'
status_has "Projet ouvert." && fail "a cancelled open reported the project opened"
wait_idle
wshot 3-cancelled.png
(($(changed "$SHOTS/3-cancelled.png") == 0)) ||
  fail "Escape changed $(changed "$SHOTS/3-cancelled.png") pixels of the canvas"

# Opened again (the picture is still unsaved) and left to run: the progress
# moves on and the project becomes the document.
touch "$MORV_JOB_GATE/after"
menu Fichier "Ouvrir… (Ctrl+O)"
answer_unsaved "Ne pas enregistrer"
wait_for running
p0=$(percent)
# The trace is rewritten every frame: a read between two finds no line.
moved() { local p; p=$(percent); [[ -n "$p" ]] && ((p > p0)); }
rm "$MORV_JOB_GATE/before"
poll 120 'moved' || fail "the progress stayed at $(percent) % (was $p0 %)"
rm "$MORV_JOB_GATE/after"
bottom() { awk -F'\t' '$1 == "##morv_bottom" { printf "%s | ", $2 }' "$TRACE" 2> /dev/null; }
poll 240 '! running' || fail "the open never ended: $(bottom)"
status_has "Projet ouvert." || fail "the project did not open: $(bottom)"
wait_for 'grep -qF "Bruit 6" "$TRACE"'
wait_idle
wshot 4-opened.png
(($(changed "$SHOTS/4-opened.png") > 0)) || fail "the opened project is not drawn"

close_editor
echo "open job ok"
