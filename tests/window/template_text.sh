# A template text as a new user first sees it: "Brand name" in bold at 96 px,
# restored from a recovery file (shown fitted), drawn on the canvas at 100 %
# (Ctrl+0). Its ink is
# compared with FreeType's own drawing of the same words in the same bold
# face (ImageMagick's label): lit pixels outside the reference grown by two
# pixels, and pixels of the reference shrunk by two pixels left unlit (the
# notches and squares once drawn at the bold offsets), are counted and must
# stay few. Then the user types other
# words into it, which are drawn as cleanly. With MORV_SCREENSHOT_DIR set
# the pictures are kept.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
# A narrow side panel leaves the 900-pixel page room to show whole.
echo '{"lang":"en","layers_panel_width":170}' > "$CONFIG_DIR/settings.json"
cp "$HERE/template_text_seed.json" "$STATE_DIR/recovery.json"
start_traced_editor

MORV_UI_TRACE=$TRACE  # where click_settled reads the widgets
click_settled_until "$WIN" "Restore" "! has 'Session recovery'"
wait_for '[[ -n "$(traced canvas)" ]]'
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_(top|bottom)/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
xdotool key ctrl+0
wait_for '[[ "$(zoom_shown)" == 100 ]]'
read_canvas
# The pointer rests off the canvas, so no cursor lies over the text.
xdotool mousemove 0 0
# The width of the ink at the text's place on the page (found in the shot,
# in px0 py0 px1 py1): the text lies at (40, 150) on it.
text_ink() {
  read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$1" "250,250,252")"
  [[ -n ${px1:-} ]] || return 1
  convert "$1" -crop "870x160+$((px0 + 20))+$((py0 + 130))" +repage -colorspace gray -negate \
    -threshold 50% -trim -format '%w' info:
}
# The composite arrives frames after the recovery prompt closes.
shot_until "$SHOTS/text.png" 'w=$(text_ink "$SHOTS/text.png") && ((w > 500))'
text_ink "$SHOTS/text.png" > /dev/null
# The 900 × 500 page shows whole at 100 %.
ZOOM=$(awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE")
[[ $ZOOM == 100 ]] || fail "the zoom is not 100 % but '$ZOOM'"
# The page's edge pixels may blend with the canvas around it.
((px1 - px0 >= 895 && px1 - px0 <= 900)) || fail "the page is not at 100 %: $px0 $py0 $px1 $py1"

# ink_against SHOT WORDS: the ink of the text's place on the page in SHOT
# against FreeType's drawing of WORDS, both as white on black cut to their
# own boxes; sets stray (lit outside the reference grown by two pixels) and
# missing (reference pixels, shrunk by two, left unlit), or fails when the
# boxes differ.
ink_against() {
  convert "$1" -crop "870x160+$((px0 + 20))+$((py0 + 130))" +repage -colorspace gray \
    -negate -threshold 50% -trim +repage "$WORK/shot_ink.png"
  # Bold text is drawn in the family's bold face.
  convert -background white -fill black -font DejaVu-Sans-Bold \
    -pointsize 96 -density 72 label:"$2" -colorspace gray -negate -threshold 50% -trim +repage \
    "$WORK/ref_ink.png"
  read -r sw sh <<< "$(identify -format '%w %h' "$WORK/shot_ink.png")"
  read -r rw rh <<< "$(identify -format '%w %h' "$WORK/ref_ink.png")"
  ((sw - rw <= 3 && rw - sw <= 3 && sh - rh <= 3 && rh - sh <= 3)) ||
    fail "ink boxes of '$2' differ: drawn ${sw}x$sh, reference ${rw}x$rh"
  local w=$(((sw > rw ? sw : rw) + 8)) h=$(((sh > rh ? sh : rh) + 8)) f s m dx dy best=""
  for f in shot_ink ref_ink; do
    convert "$WORK/$f.png" -background black -gravity center -extent "${w}x$h" "$WORK/$f.png"
  done
  convert "$WORK/ref_ink.png" -morphology Dilate Disk:2 "$WORK/ref_grown.png"
  convert "$WORK/ref_ink.png" -morphology Erode Disk:2 "$WORK/ref_shrunk.png"
  # The two boxes are centred to within a pixel: the best of the nine shifts
  # by one pixel places them.
  for dx in -1 0 1; do
    for dy in -1 0 1; do
      convert "$WORK/shot_ink.png" -roll "$(printf '%+d%+d' "$dx" "$dy")" "$WORK/shifted.png"
      s=$(count "$WORK/shifted.png" "$WORK/ref_grown.png")
      m=$(count "$WORK/ref_shrunk.png" "$WORK/shifted.png")
      if [[ -z $best ]] || ((s + m < best)); then best=$((s + m)) stray=$s missing=$m; fi
    done
  done
  echo "$2: pixels outside the reference: $stray, reference pixels unlit: $missing"
}
# count A B: pixels lit in A and not in B.
count() {
  convert "$1" \( "$2" -negate \) -compose multiply -composite -format '%[fx:round(mean*w*h)]' info:
}
# The label may round its pen positions otherwise than the editor's layout:
# a few dozen pixels are let pass, over some 25 000 of ink. The exact pixel
# comparison with FreeType is the renderer's own test.
LIMIT=50
ink_against "$SHOTS/text.png" "Brand name"
((stray <= LIMIT)) || fail "$stray pixels lit outside the reference glyphs"
((missing <= LIMIT)) || fail "$missing pixels of the reference glyphs left unlit"

# The user's own words: the Text tool's click on the text opens it for
# editing with the caret at its start, a typed word goes in front, Escape
# ends the edit.
scroll_panel_to_end
xdotool key t
wait_for 'has "Size:"'
read_canvas
shot_until "$SHOTS/text_tool.png" '[[ -n "$(canvas_colour_box "$SHOTS/text_tool.png" "250,250,252")" ]]'
read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/text_tool.png" "250,250,252")"
xdotool mousemove $((px0 + 200)) $((py0 + 200))
input_until 'has text_editor' xdotool click 1
# One character at a time, each seen in the layer's element list before the
# next: a key that reaches the field in the frame it opens may be lost.
typed=""
for c in M y " "; do
  input_until "has '${typed}${c}Brand name'" xdotool type "$c"
  typed+=$c
done
xdotool key Escape
wait_for '! has text_editor'
xdotool mousemove 0 0
# The page shows the new words, wherever their drawing first arrives.
shot_until "$SHOTS/typed.png" 'w=$(text_ink "$SHOTS/typed.png") && ((w > 700))'
ink_against "$SHOTS/typed.png" "My Brand name"
((stray <= LIMIT)) || fail "$stray pixels of the typed words lit outside the reference glyphs"
((missing <= LIMIT)) || fail "$missing pixels of the typed words' reference left unlit"

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "template text ok"
