# Steps of the scripts that paint over a dropped photo, sourced after
# common.sh: the photo dropped and left unselected with a painting tool
# chosen, then the two undos that give it back as the element it was.

# drop_photo_with TOOL OPTION: the English editor with a two-tone picture
# dropped on the canvas, TOOL chosen (its options bar shows OPTION, which
# sets where the canvas lies) and the pointer off the canvas. Sets LEFT_RGB,
# the box of the photo's left half (lx0 ly0 lx1 ly1) in shots, PX PY its
# middle, $WORK/photo_before.png, and the helpers enabled, off_canvas,
# region and differing.
drop_photo_with() {
  mkdir -p "$CONFIG_DIR"
  echo '{"lang":"en","collapsed_toolbar_groups":[]}' > "$CONFIG_DIR/settings.json"
  local left="100,80,60" right="60,90,120"
  convert -size 150x200 "xc:srgb($left)" -size 150x200 "xc:srgb($right)" +append "$WORK/photo.png"
  start_traced_editor
  MORV_UI_TRACE=$TRACE  # where click_settled reads the widgets
  wait_for "[[ -n \"\$(traced canvas)\" && -n \"\$(window_origin)\" && -n \"\$(traced \"$1\")\" ]]"
  # The page starts fitted to the window; the sizes below are those at 100 %.
  xdotool key ctrl+0
  wait_for "has $'##morv_top\t100 %'"
  read_canvas
  "$(dirname "$SEND_CLOSE")/drop_files" "$WIN" $((ox + (cx0 + cx1) / 2)) $((oy + (cy0 + cy1) / 2)) \
    "$WORK/photo.png" || fail "the editor did not take the drop"
  wait_for 'has "Image imported — move it (Select tool)."'
  # A click on the empty page leaves the photo unselected, without handles.
  read_canvas
  xdotool mousemove $((ox + cx0 + 20)) $((oy + cy0 + 20))
  input_until '! enabled Front' xdotool click 1
  # The tool first: its options bar sets where the canvas, and the photo, lie.
  click_settled_until "$WIN" "$1" "has \"$2\""
  read_canvas
  off_canvas
  # The middle of the photo's left half, found where the view drew it.
  shot_until "$SHOTS/1-photo.png" "[[ -n \"\$(canvas_colour_box \"\$SHOTS/1-photo.png\" \"$left\")\" ]]"
  read -r lx0 ly0 lx1 ly1 <<< "$(canvas_colour_box "$SHOTS/1-photo.png" "$left")"
  ((lx1 - lx0 > 100 && ly1 - ly0 > 100)) || fail "the photo's left half is $lx0 $ly0 $lx1 $ly1"
  PX=$(((lx0 + lx1) / 2)) PY=$(((ly0 + ly1) / 2))
  LEFT_RGB=${left//,/ }
  expect_colour "$SHOTS/1-photo.png" "$PX" "$PY" "$LEFT_RGB" "the photo before the stroke"
  region "$SHOTS/1-photo.png" "$WORK/photo_before.png"
}
# Whether the first widget of that label was drawn enabled.
enabled() { awk -F'\t' -v l="$1" '$2 == l { e = $4; exit } END { exit e != 1 }' "$TRACE" 2> /dev/null; }
# The pointer rests on the status bar: no brush outline on the canvas.
off_canvas() { xdotool mousemove $((ox + cx0 + 8)) $((oy + cy1 + 12)); }
# region SHOT OUT: the photo's place in a shot.
region() { convert "$1" -crop "300x200+$((lx0))+$((ly0))" +repage "$2"; }
# Pixels of two pictures of the photo's place that differ by more than one step.
differing() { compare -metric AE -fuzz 0.5% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }

# After a stroke that rasterized the photo: Ctrl+Z takes the stroke back, a
# second Ctrl+Z gives the photo back as an element, which the Select tool
# picks (a click made after the undo is handled after it); then the editor
# closes.
undo_twice_to_the_photo() {
  xdotool key ctrl+z
  shot_until "$SHOTS/3-undone-once.png" \
    'region "$SHOTS/3-undone-once.png" "$WORK/once.png"; (($(differing "$WORK/once.png" "$WORK/photo_before.png") == 0))'
  xdotool key ctrl+z
  shot_until "$SHOTS/4-undone-twice.png" \
    'region "$SHOTS/4-undone-twice.png" "$WORK/twice.png"; (($(differing "$WORK/twice.png" "$WORK/photo_before.png") == 0))'
  xdotool key v
  wait_for 'has "Order:"'
  xdotool mousemove "$PX" "$PY"
  input_until 'enabled Front' xdotool click 1
  shot 5-photo-selected.png

  "$SEND_CLOSE" "$WIN"
  local status=0
  timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
  wait "$PID" || status=$?
  [[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
}
