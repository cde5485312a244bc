# A template text as a new user first sees it: "Brand name" in bold at 96 px,
# restored from a recovery file (shown fitted), drawn on the canvas at 100 %
# (Ctrl+0). Its ink is
# compared with FreeType's own drawing of the same words in the same face
# (ImageMagick's label, thickened by a stroke as wide as the bold): lit pixels
# outside the reference grown by two pixels, and pixels of the reference
# shrunk by two pixels left unlit (the notches and squares once drawn at the
# bold offsets), are counted and must stay few. With MORV_SCREENSHOT_DIR set the pictures are kept.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
cp "$HERE/template_text_seed.json" "$STATE_DIR/recovery.json"
start_traced_editor

click_widget() {
  local r
  wait_for "[[ -n \"\$(traced '$1')\" ]]"
  wait_for "first=\$(traced '$1'); sleep 0.3; [[ \"\$(traced '$1')\" == \"\$first\" ]]"
  r=($(traced "$1"))
  read -r ox oy <<< "$(window_origin)"
  xdotool mousemove $((ox + (${r[0]%.*} + ${r[2]%.*}) / 2)) $((oy + (${r[1]%.*} + ${r[3]%.*}) / 2))
  sleep 0.3
  xdotool click 1
  sleep 0.3
}
click_widget "Restore"
wait_for "! has 'Session recovery'"
wait_for '[[ -n "$(traced canvas)" ]]'
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_(top|bottom)/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
xdotool key ctrl+0
wait_for '[[ "$(zoom_shown)" == 100 ]]'
read_canvas
# The pointer rests off the canvas, so no cursor lies over the text.
xdotool mousemove 0 0
SHOT_SETTLE=0.6
shot text.png
# The 900 × 500 page shows whole at 100 %; the text lies at (40, 150) on it.
read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/text.png" "250,250,252")"
[[ -n ${px1:-} ]] || fail "no page on the canvas"
ZOOM=$(awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE")
[[ $ZOOM == 100 ]] || fail "the zoom is not 100 % but '$ZOOM'"
# The page's edge pixels may blend with the canvas around it.
((px1 - px0 >= 895 && px1 - px0 <= 900)) || fail "the page is not at 100 %: $px0 $py0 $px1 $py1"

# Both inks as white on black, cut to their own boxes.
convert "$SHOTS/text.png" -crop "700x160+$((px0 + 20))+$((py0 + 130))" +repage -colorspace gray \
  -negate -threshold 50% -trim +repage "$WORK/shot_ink.png"
# The bold pushes every side out by 5 % of the size: a stroke twice as wide.
convert -background white -fill black -stroke black -strokewidth 9.6 -font DejaVu-Sans \
  -pointsize 96 -density 72 label:"Brand name" -colorspace gray -negate -threshold 50% -trim +repage \
  "$WORK/ref_ink.png"
read -r sw sh <<< "$(identify -format '%w %h' "$WORK/shot_ink.png")"
read -r rw rh <<< "$(identify -format '%w %h' "$WORK/ref_ink.png")"
((sw - rw <= 3 && rw - sw <= 3 && sh - rh <= 3 && rh - sh <= 3)) ||
  fail "ink boxes differ: drawn ${sw}x$sh, reference ${rw}x$rh"
W=$(((sw > rw ? sw : rw) + 8)) H=$(((sh > rh ? sh : rh) + 8))
for f in shot_ink ref_ink; do
  convert "$WORK/$f.png" -background black -gravity center -extent "${W}x$H" "$WORK/$f.png"
done
# count A B: pixels lit in A and not in B.
count() {
  convert "$1" \( "$2" -negate \) -compose multiply -composite -format '%[fx:round(mean*w*h)]' info:
}
convert "$WORK/ref_ink.png" -morphology Dilate Disk:2 "$WORK/ref_grown.png"
convert "$WORK/ref_ink.png" -morphology Erode Disk:2 "$WORK/ref_shrunk.png"
# The two boxes are centred to within a pixel: the best of the nine shifts
# by one pixel places them.
best=""
for dx in -1 0 1; do
  for dy in -1 0 1; do
    convert "$WORK/shot_ink.png" -roll "$(printf '%+d%+d' "$dx" "$dy")" "$WORK/shifted.png"
    s=$(count "$WORK/shifted.png" "$WORK/ref_grown.png")
    m=$(count "$WORK/ref_shrunk.png" "$WORK/shifted.png")
    if [[ -z $best ]] || ((s + m < best)); then best=$((s + m)) stray=$s missing=$m; fi
  done
done
echo "pixels outside the reference: $stray, reference pixels unlit: $missing"
# A stroke thickens an outline a little differently from FreeType where two
# glyphs touch ("ra", "an"): a few dozen pixels there, over some 25 000 of
# ink. The exact pixel comparison with FreeType is the renderer's own test.
((stray <= 100)) || fail "$stray pixels lit outside the reference glyphs"
((missing <= 100)) || fail "$missing pixels of the reference glyphs left unlit"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "template text ok"
