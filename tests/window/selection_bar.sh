# The Select tool's options bar as a user meets it: a prepared project (three
# filled shapes and two images on one layer) is opened from File > Open
# recent; two shapes are merged into an image and the merge undone; they are
# moved to a new layer; the images are lined up; one image is upscaled,
# cropped, and its red disc fixed by the red-eye retouch. Widgets are found
# through the widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

HERE=$(dirname "$0")
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
PROJECT=$HOME/selection_bar.json
# A gradient, and a green picture with a red disc of radius 12 at (50, 30)
# shown twice its size.
convert -size 96x60 gradient:orange-purple "$WORK/a.png"
convert -size 100x60 xc:'rgb(40,160,90)' -fill 'rgb(220,30,30)' -draw 'circle 50,30 50,18' \
  "$WORK/b.png"
sed -e "s|@PNG1@|$(base64 -w0 "$WORK/a.png")|" -e "s|@PNG2@|$(base64 -w0 "$WORK/b.png")|" \
  "$HERE/selection_bar_project.json" > "$PROJECT"
echo "{\"lang\":\"fr\",\"recent_projects\":[\"$PROJECT\"]}" > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0

has() { awk -F'\t' -v l="$1" '$2 == l { f = 1 } END { exit !f }' "$TRACE" 2> /dev/null; }
# Whether the first widget of that label was drawn enabled.
enabled() { awk -F'\t' -v l="$1" '$2 == l { e = $4; exit } END { exit e != 1 }' "$TRACE" 2> /dev/null; }
# Down and up a few frames apart: a click within one frame can be missed.
press() {
  xdotool mousedown 1
  wait_idle
  xdotool mouseup 1
  wait_idle
}
click() {
  local r
  r=($(settled "$1"))
  xdotool mousemove --window "$WIN" $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2))
  wait_idle
  press
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }
# The page's top-left corner in the screenshot given, in PX0 PY0: the page
# colour's box. The canvas may have grown or shrunk with the bar above it
# since the view was placed, so the page is looked for where it is drawn.
page_origin() {
  local x0 y0 x1 y1 box
  read -r x0 y0 x1 y1 <<< "$(settled canvas)"
  box=$(convert "$SHOTS/$1" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -fuzz 1% \
    -fill black +opaque "srgb(250,250,252)" -fill white -opaque "srgb(250,250,252)" \
    -format '%@' info:)
  read -r PX0 PY0 <<< "$(awk -F'[x+]' -v x="$x0" -v y="$y0" '{ print x + $3, y + $4 }' <<< "$box")"
  [[ -n ${PX0:-} ]] || fail "no page in $1"
}
# The window point of a document point.
at() { echo $((PX0 + $1 * ZOOM / 100)) $((PY0 + $2 * ZOOM / 100)); }
click_doc() {
  xdotool mousemove --window "$WIN" $(at "$1" "$2")
  wait_idle
  press
}
drag_doc() {
  local x0 y0 x1 y1
  read -r x0 y0 <<< "$(at "$1" "$2")"
  read -r x1 y1 <<< "$(at "$3" "$4")"
  xdotool mousemove --window "$WIN" "$x0" "$y0"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for ((i = 1; i <= 12; i++)); do
    xdotool mousemove --window "$WIN" $((x0 + (x1 - x0) * i / 12)) $((y0 + (y1 - y0) * i / 12))
    sleep 0.05
  done
  wait_idle
  xdotool mouseup 1
  wait_idle
}
# The two shapes on the left, by their outlines (a filled shape is hit there).
select_two_shapes() {
  click_doc 40 250
  xdotool keydown shift
  click_doc 180 275
  xdotool keyup shift
  wait_for 'enabled "Fusionner en image" && enabled "Nouveau calque"'
}

wait_for 'has Fichier'
click Fichier
click "Ouvrir récent"
click selection_bar.json
wait_for 'has "Formes (3)"'
click "Sélection (V)"
wait_for 'has "Ordre :" && ! enabled Devant && ! enabled "Fusionner en image" && enabled Rogner'
ZOOM=$(awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE")
[[ -n $ZOOM ]] || fail "no zoom in the status bar"
shot 0-opened.png
page_origin 0-opened.png

select_two_shapes
click "Fusionner en image"
wait_for 'has "Éléments fusionnés en une image." && has "Formes (1)"'
shot 1-merged.png
# Between the two shapes the merged image is clear: the page shows through.
read -r gx gy <<< "$(at 160 210)"
expect_colour "$SHOTS/1-merged.png" "$gx" "$gy" "250 250 252" "the merged image between the shapes"
xdotool key ctrl+z
wait_for 'has "Formes (3)"'

select_two_shapes
click "Nouveau calque"
wait_for 'has "Groupe (2)" && has "Éléments réunis dans un nouveau calque."'
shot 2-new-layer.png

click "Formes (1)"
click Aligner
wait_for 'has "Images alignées côte à côte."'
shot 3-aligned.png

# The second image now lies at (232, 16), 200 × 120, its disc at (332, 76).
click_doc 300 120
wait_for 'enabled Devant && ! enabled "Fusionner en image"'
click "2×"
wait_for 'has "Suréchantillonné à 2×."'
click Rogner
wait_for 'has "Ratio :" && has "Redressement :" && has "Recadrage : glissez la zone à garder."'
click "1:1"
shot 4-crop-mode.png
page_origin 4-crop-mode.png
drag_doc 282 36 382 116
wait_for 'has "Image recadrée." && ! has "Ratio :"'
shot 5-cropped.png
read -r ex ey <<< "$(at 332 76)"
expect_colour "$SHOTS/5-cropped.png" "$ex" "$ey" "220 30 30" "the disc before the red-eye fix"

click "👁 Yeux rouges"
wait_for "has \"Yeux rouges : glissez un rectangle sur l'œil à corriger.\""
drag_doc 302 46 362 106
wait_for 'has "Yeux rouges corrigés."'
shot 6-red-eye.png
expect_colour "$SHOTS/6-red-eye.png" "$ex" "$ey" "30 30 30" "the disc after the red-eye fix"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
