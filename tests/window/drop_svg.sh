# SVG files dragged onto the window from the desktop (the drop_files helper
# plays the file manager's part): a hand-written drawing becomes the
# document with its shapes where the file puts them, and a click with the
# Select tool selects one; a broken file is refused and leaves the document
# alone (what the editor asks about the unsaved drawing first is answered
# "Ne pas enregistrer"); an Adwaita icon and ImageMagick's gzip logo (under a .svg name)
# import and show. With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
cat > "$WORK/dessin à main.svg" << 'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80" viewBox="0 0 200 160">
  <g transform="translate(20 40)"><rect width="80" height="60" fill="red" stroke="black" stroke-width="4"/></g>
  <circle cx="150" cy="80" r="20" style="fill:#008000"/>
  <path d="M120 140 H190" stroke="blue" stroke-width="8" fill="none"/>
</svg>
SVG
echo '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><g>' > "$WORK/cassé.svg"
ICON=/usr/share/icons/Adwaita/scalable/places/user-home-symbolic.svg
LOGO=/usr/share/icons/hicolor/scalable/apps/display-im6.q16.svgz
cp "$LOGO" "$WORK/logo.svg"
start_traced_editor

shown() { awk -F'\t' -v t="$1" '$1 == "##morv_bottom" && index($2, t) { f = 1 } END { exit !f }' "$TRACE" 2> /dev/null; }
zoom() {
  awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE" 2> /dev/null
}
floor_div() { if (($1 >= 0)); then echo $(($1 / $2)); else echo $((-((-$1 + $2 - 1) / $2))); fi; }
# The centre of document pixel (x, y) on the screen, for a document of
# DOC_W × DOC_H centred on the canvas at the zoom of the status bar.
screen_of() {
  echo $((CX + $(floor_div $(((2 * $1 + 1 - DOC_W) * ZOOM)) 200))) \
    $((CY + $(floor_div $(((2 * $2 + 1 - DOC_H) * ZOOM)) 200)))
}
expect_doc() { # file x y "r g b" what
  local sx sy
  read -r sx sy <<< "$(screen_of "$2" "$3")"
  near "$1" "$sx" "$sy" $4 ||
    fail "$5: document pixel ($2, $3) shows $(pixel "$1" "$sx" "$sy") at ($sx, $sy), not near $4"
}
settle_view() {
  wait_idle
  wait_for 'first=$(traced canvas)$(zoom); sleep 0.3; [[ -n "$(zoom)" && "$(traced canvas)$(zoom)" == "$first" ]]'
  ZOOM=$(zoom)
  read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
  read -r ox oy <<< "$(window_origin)"
  cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
  CX=$((ox + (cx0 + cx1) / 2))
  CY=$((oy + (cy0 + cy1) / 2))
}
drop() { "$DROP" "$WIN" "$CX" "$CY" "$1" || fail "the editor did not take $1"; }
# The unsaved-changes question answered "Ne pas enregistrer", once its
# window has stopped moving; then it is gone.
dont_save() { answer_unsaved "Ne pas enregistrer"; }

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
ZOOM=100
settle_view
PAGE="250 250 252"

# The drawing: a 100 × 80 page (its 200 × 160 view box halves everything),
# a red square (its black border dropped: filled shapes keep their fill), a
# green disc and a blue line 4 px wide.
drop "$WORK/dessin à main.svg"
wait_for 'shown "Fichier SVG importé." && shown "100×80"'
wait_for "has 'Calque 1 (3)'"
DOC_W=100 DOC_H=80
settle_view
shot 1-drawing.png
expect_doc "$SHOTS/1-drawing.png" 30 35 "255 0 0" "the red square"
expect_doc "$SHOTS/1-drawing.png" 11 21 "255 0 0" "the red square's top left"
expect_doc "$SHOTS/1-drawing.png" 48 48 "255 0 0" "the red square's bottom right"
expect_doc "$SHOTS/1-drawing.png" 8 18 "$PAGE" "outside the red square"
expect_doc "$SHOTS/1-drawing.png" 75 40 "0 128 0" "the green disc"
expect_doc "$SHOTS/1-drawing.png" 75 70 "0 0 255" "the blue line"
expect_doc "$SHOTS/1-drawing.png" 75 60 "$PAGE" "between the disc and the line"

# The Select tool selects the blue line on a click: Ctrl+D then duplicates
# it. The options bar of the tool moves the canvas, so the line is found on
# a screenshot (anywhere on the canvas: the drawing shows fitted).
xdotool key v
wait_for "has 'Sélection · '"
settle_view
shot 2-select-tool.png
box=$(convert "$SHOTS/2-select-tool.png" -crop "$((cx1 - cx0))x$((cy1 - cy0))+$((ox + cx0))+$((oy + cy0))" \
  +repage -fill white -fuzz 5% +opaque "rgb(0,0,255)" -format "%@" info:)
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no blue line on the screen ($box)"
sx=$((ox + cx0 + BASH_REMATCH[3] + BASH_REMATCH[1] / 2))
sy=$((oy + cy0 + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
xdotool mousemove "$sx" "$sy"
wait_idle
xdotool mousedown 1
wait_idle
xdotool mouseup 1
wait_idle
xdotool key ctrl+d
wait_for "has 'Traits : 4'"
shot 3-duplicated.png
xdotool key ctrl+z
wait_for "has 'Traits : 3'"

# A broken file: the error in the status bar, the drawing kept even though
# the question before it was told not to save (the duplicate and its undo
# left the drawing changed).
drop "$WORK/cassé.svg"
dont_save
wait_for 'shown "Impossible d'"'"'importer le SVG : éc" && status_whole_has "fermante différentes"'
shown "100×80" || fail "the document changed after a failed import"
has 'Traits : 3' || fail "the layer changed after a failed import"

# An Adwaita icon: 16 × 16. The drawing is still the changed one.
drop "$ICON"
dont_save
wait_for 'shown "Fichier SVG importé." && shown "16×16"'
DOC_W=16 DOC_H=16
settle_view
shot 4-icon.png

# ImageMagick's logo, gzip under a .svg name: 684 × 708, its paths and texts.
drop "$WORK/logo.svg"
wait_for 'shown "684×708"'
settle_view
shot 5-logo.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "drop svg ok"
