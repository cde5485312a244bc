# Layered PSD files dragged onto the window from the desktop (the drop_files
# helper plays the file manager's part): an ImageMagick file and then an
# ag-psd file each become the document. The layers panel lists their layers
# by name, the status bar says so, and the screenshots show the layers'
# pictures where the files put them (a hidden layer stays unseen). With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files
FIXTURES=$(cd "$(dirname "$0")/../psd/fixtures" && pwd)

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
# Names with a space and an accent, as a file manager hands them over.
cp "$FIXTURES/rgb.psd" "$WORK/calques rouge.psd"
cp "$FIXTURES/ag_psd.psd" "$WORK/groupé.psd"
start_traced_editor
# The layers panel's rows from top to bottom, one label a line: the name,
# the stroke count in brackets and the opacity when below 100 %. A row's
# label comes just before the row's zone (a hidden layer has no thumbnail).
layer_rows() {
  awk -F'\t' '$1 == "##morv_side" && $2 ~ /^zone:/ { print last } $1 == "##morv_side" { last = $2 }' \
    "$TRACE" 2> /dev/null
}
wait_rows() {
  WANT_ROWS=$(printf '%s\n' "$@")
  poll 60 '[[ "$(layer_rows)" == "$WANT_ROWS" ]]' ||
    fail "the layers panel lists $(layer_rows | paste -sd '|'), not $(paste -sd '|' <<< "$WANT_ROWS")"
}
# The bottom bar's texts: the import status and the document's size.
shown() { awk -F'\t' -v t="$1" '$1 == "##morv_bottom" && index($2, t) { f = 1 } END { exit !f }' "$TRACE" 2> /dev/null; }
zoom() {
  awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE" 2> /dev/null
}
# The centre of document pixel (x, y) on the screen, for a document of
# DOC_W × DOC_H centred on the canvas at the zoom of the status bar.
DOC_W=0 DOC_H=0 ZOOM=100
screen_of() {
  echo $((CX + $(floor_div $(((2 * $1 + 1 - DOC_W) * ZOOM)) 200))) \
    $((CY + $(floor_div $(((2 * $2 + 1 - DOC_H) * ZOOM)) 200)))
}
# Rounds down where the shell's division rounds towards zero: left of and
# above the centre it would land one pixel inside.
floor_div() { if (($1 >= 0)); then echo $(($1 / $2)); else echo $((-((-$1 + $2 - 1) / $2))); fi; }
expect_doc() { # file x y "r g b" what
  local sx sy
  read -r sx sy <<< "$(screen_of "$2" "$3")"
  near "$1" "$sx" "$sy" $4 ||
    fail "$5: document pixel ($2, $3) shows $(pixel "$1" "$sx" "$sy") at ($sx, $sy), not near $4"
}
# Waits for the view to settle on the new document and reads its zoom.
settle_view() {
  wait_idle
  wait_for 'first=$(traced canvas)$(zoom); sleep 0.3; [[ -n "$(zoom)" && "$(traced canvas)$(zoom)" == "$first" ]]'
  ZOOM=$(zoom)
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
wait_idle
wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
read -r ox oy <<< "$(window_origin)"
cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
PAGE="250 250 252"

# rgb.psd: a 100 × 80 page, an opaque red 40 × 30 layer at (10, 20) and a
# half-transparent blue 50 × 20 layer at (-5, 60), over the left edge.
"$DROP" "$WIN" "$CX" "$CY" "$WORK/calques rouge.psd" || fail "the editor did not take the first drop"
wait_for 'shown "Fichier PSD importé." && shown "100×80"'
wait_rows "Bleu (0)" "Rouge (0)"
DOC_W=100 DOC_H=80
settle_view
shot 1-rgb-psd.png
expect_doc "$SHOTS/1-rgb-psd.png" 30 35 "255 0 0" "the red layer"
# The boxes to the pixel: red covers x 10–49, y 20–49; blue x 0–44, y 60–79.
expect_doc "$SHOTS/1-rgb-psd.png" 10 20 "255 0 0" "the red layer's top left pixel"
expect_doc "$SHOTS/1-rgb-psd.png" 49 49 "255 0 0" "the red layer's bottom right pixel"
expect_doc "$SHOTS/1-rgb-psd.png" 9 20 "$PAGE" "left of the red layer"
expect_doc "$SHOTS/1-rgb-psd.png" 10 19 "$PAGE" "above the red layer"
expect_doc "$SHOTS/1-rgb-psd.png" 50 49 "$PAGE" "right of the red layer"
expect_doc "$SHOTS/1-rgb-psd.png" 49 50 "$PAGE" "below the red layer"
expect_doc "$SHOTS/1-rgb-psd.png" 75 20 "$PAGE" "the page right of the layers"
# Half-transparent blue over the page (the page's outline covers its
# outermost pixels, so those are left out).
expect_doc "$SHOTS/1-rgb-psd.png" 1 60 "125 125 253" "the blue layer's top left on the page"
expect_doc "$SHOTS/1-rgb-psd.png" 44 78 "125 125 253" "the blue layer's bottom right"
expect_doc "$SHOTS/1-rgb-psd.png" 1 59 "$PAGE" "above the blue layer"
expect_doc "$SHOTS/1-rgb-psd.png" 45 70 "$PAGE" "right of the blue layer"
shown "Impossible d'importer" && fail "an import error is shown"

# ag_psd.psd: a 64 × 48 gradient background, "Rouge" in Multiply at half
# opacity, "Caché" hidden (its accent only in the Unicode name), an empty
# layer "Vide"; the group around the middle two is gone.
"$DROP" "$WIN" "$CX" "$CY" "$WORK/groupé.psd" || fail "the editor did not take the second drop"
wait_for 'shown "64×48"'
# Top to bottom; no row for the group, none left from the first file.
wait_rows "Vide (0)" "Caché (0)" "Rouge (0) · 50%" "Fond (0)"
shown "Fichier PSD importé." || fail "no import status after the second drop"
DOC_W=64 DOC_H=48
settle_view
shot 2-ag-psd.png
# The background is (4x, 5y, 200): grey 200 at (50, 40).
expect_doc "$SHOTS/2-ag-psd.png" 50 40 "200 200 200" "the background"
expect_doc "$SHOTS/2-ag-psd.png" 2 2 "8 10 200" "the background's top left"
# Under the hidden layer the background shows.
expect_doc "$SHOTS/2-ag-psd.png" 38 26 "152 130 200" "the background under the hidden layer"
# "Rouge" multiplies the background at about a quarter of its strength there
# (pixel alpha 136 times opacity 128): darker in green and blue, red kept.
expect_doc "$SHOTS/2-ag-psd.png" 10 8 "40 30 155" "the red layer in Multiply"
# Its box, x 8–27 and y 6–15, to the pixel.
expect_doc "$SHOTS/2-ag-psd.png" 8 6 "32 22 150" "the red layer's top left pixel"
expect_doc "$SHOTS/2-ag-psd.png" 7 6 "28 30 200" "left of the red layer"
expect_doc "$SHOTS/2-ag-psd.png" 27 15 "108 67 176" "the red layer's bottom right pixel"
expect_doc "$SHOTS/2-ag-psd.png" 28 15 "112 75 200" "right of the red layer"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "drop psd ok"
