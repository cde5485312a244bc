# A retouch brush over a photo as a user meets it: a two-tone picture dropped
# on the canvas is a placed element; a Dodge drag over it first turns it into
# the layer's pixels ("Rasterize", the picture unchanged) and then lightens
# the pixels under the stroke. Ctrl+Z takes the lightening back, a second
# Ctrl+Z gives the photo back as the element it was, which the Select tool
# picks. With MORV_SCREENSHOT_DIR set the screenshots are
# kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en","collapsed_toolbar_groups":[]}' > "$CONFIG_DIR/settings.json"
LEFT="100,80,60" RIGHT="60,90,120"
convert -size 150x200 "xc:srgb($LEFT)" -size 150x200 "xc:srgb($RIGHT)" +append "$WORK/photo.png"
start_traced_editor
MORV_UI_TRACE=$TRACE  # where click_settled reads the widgets
# Whether the first widget of that label was drawn enabled.
enabled() { awk -F'\t' -v l="$1" '$2 == l { e = $4; exit } END { exit e != 1 }' "$TRACE" 2> /dev/null; }

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" && -n "$(traced Dodge)" ]]'
# The page starts fitted to the window; the sizes below are those at 100 %.
xdotool key ctrl+0
wait_for "has $'##morv_top\t100 %'"
read_canvas
"$DROP" "$WIN" $((ox + (cx0 + cx1) / 2)) $((oy + (cy0 + cy1) / 2)) "$WORK/photo.png" ||
  fail "the editor did not take the drop"
wait_for 'has "Image imported — move it (Select tool)."'
# A click on the empty page leaves the photo unselected, without handles.
read_canvas
xdotool mousemove $((ox + cx0 + 20)) $((oy + cy0 + 20))
input_until '! enabled Front' xdotool click 1
# Dodge first: its options bar sets where the canvas, and the photo, lie.
click_settled_until "$WIN" "Dodge" 'has "Strength:"'
read_canvas
# The pointer rests on the status bar: no brush outline on the canvas.
off_canvas() { xdotool mousemove $((ox + cx0 + 8)) $((oy + cy1 + 12)); }
off_canvas

# The middle of the photo's left half, found where the view drew it.
shot_until "$SHOTS/1-photo.png" '[[ -n "$(canvas_colour_box "$SHOTS/1-photo.png" "$LEFT")" ]]'
read -r lx0 ly0 lx1 ly1 <<< "$(canvas_colour_box "$SHOTS/1-photo.png" "$LEFT")"
((lx1 - lx0 > 100 && ly1 - ly0 > 100)) || fail "the photo's left half is $lx0 $ly0 $lx1 $ly1"
PX=$(((lx0 + lx1) / 2)) PY=$(((ly0 + ly1) / 2))
LEFT_RGB=${LEFT//,/ }
expect_colour "$SHOTS/1-photo.png" "$PX" "$PY" "$LEFT_RGB" "the photo before the stroke"
region() { convert "$1" -crop "300x200+$((lx0))+$((ly0))" +repage "$2"; }
region "$SHOTS/1-photo.png" "$WORK/photo_before.png"
# Pixels of two pictures of the photo's place that differ by more than one step.
differing() { compare -metric AE -fuzz 0.5% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }
brightness() { local rgb; rgb=($(pixel "$@")); echo $((rgb[0] + rgb[1] + rgb[2])); }
BEFORE=$(brightness "$SHOTS/1-photo.png" "$PX" "$PY")

input_until 'has "Photo rasterized: it is now part of the layer'"'"'s pixels."' \
  drag $((PX - 40)) "$PY" $((PX + 40)) "$PY"
off_canvas
shot_until "$SHOTS/2-dodged.png" '(($(brightness "$SHOTS/2-dodged.png" "$PX" "$PY") > BEFORE + 12))'
# Only where the stroke passed: the photo's corner keeps its colour.
expect_colour "$SHOTS/2-dodged.png" $((lx0 + 8)) $((ly0 + 8)) "$LEFT_RGB" "the photo away from the stroke"

xdotool key ctrl+z
shot_until "$SHOTS/3-undone-once.png" \
  'region "$SHOTS/3-undone-once.png" "$WORK/once.png"; (($(differing "$WORK/once.png" "$WORK/photo_before.png") == 0))'
xdotool key ctrl+z
shot_until "$SHOTS/4-undone-twice.png" \
  'region "$SHOTS/4-undone-twice.png" "$WORK/twice.png"; (($(differing "$WORK/twice.png" "$WORK/photo_before.png") == 0))'
# The photo is an element again: the Select tool picks it (a click made
# after the undo is handled after it).
xdotool key v
wait_for 'has "Order:"'
xdotool mousemove "$PX" "$PY"
input_until 'enabled Front' xdotool click 1
shot 5-photo-selected.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "retouch photo ok"
