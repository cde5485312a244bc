# Adjustment layers show on the canvas: a restored document whose stroke
# lies under a Gaussian blur layer shows the blur spreading past the stroke's
# edge, and under a negative layer shows the stroke's inverted colour.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/page_pixels.sh"
under_xvfb "$@"

RECOVERY="$STATE_DIR/recovery.json"
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
export MORV_UI_TRACE=$WORK/trace.txt

# A 480 × 320 document: a vertical stroke of (200, 30, 30), 20 wide, at
# x = 240 from y = 40 to 280, under one adjustment layer.
seed() {
  local common='"visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"texts":[],"images":[],"raster_png":"","raster_origin":[0,0],"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null'
  local stroke='{"id":1,"points":[{"pos":[240.0,40.0],"width":20.0},{"pos":[240.0,280.0],"width":20.0}],"color":[200,30,30,255],"base_width":20.0,"tool":"Brush","fill":false,"z":1.0,"gradient":null,"anchors":null,"smooth":true}'
  cat > "$RECOVERY" << JSON
{"layers":[{"id":1,"name":"Trait",$common,"strokes":[$stroke],"adjustment":null},
{"id":2,"name":"Reglage",$common,"strokes":[],"adjustment":$1}],
"active_layer":0,"size":[480,320],"next_layer_id":3,"next_z":2.0,"format_version":1,
"named_selections":[],"guides":[],"frames":[],"active_frame":0}
JSON
}

# Restores the seeded document and screenshots it once CONDITION holds on
# the shot (the composite under an adjustment arrives frames after the
# recovery prompt closes); prints the page's top-left corner "X Y".
restored_page() {
  rm -f "$MORV_UI_TRACE"
  start_editor
  click_settled_until "$WIN" "Restaurer" "! grep -q 'Récupération de session' '$MORV_UI_TRACE'"
  # The restored page shows fitted: at 100 % its pixels are the document's.
  wait_idle
  xdotool key --window "$WIN" ctrl+0
  shot_until "$1" "$2" "$WIN" >&2
  kill "$PID"
  wait "$PID" 2> /dev/null || true
  page_corner "$1"
}

seed '{"GaussianBlur":{"radius":8.0}}'
# Frames before the composite is in can show the page or the stroke unblurred
# there: the wait is for the blur itself, 4 px past the stroke's right edge.
read -r X Y <<< "$(restored_page "$WORK/blur.png" \
  'shows "$1" 254 160 "[[ \$rgb != \"250 250 252\" && \$rgb != \"200 30 30\" ]]"')"
[[ -n $Y ]] || fail "no page on the blurred document"
if [[ -n "${MORV_SCREENSHOT:-}" ]]; then cp "$WORK/blur.png" "$MORV_SCREENSHOT"; fi
# The stroke's right edge is at x = 250; 4 px further the blur shows (the
# transparent black around the stroke blurs in too, so it reads greyish).
read -r r g b <<< "$(pixel "$WORK/blur.png" $((X + 254)) $((Y + 160)))"
[[ "$r $g $b" != "250 250 252" ]] || fail "no blur beside the stroke: page colour"
[[ "$r $g $b" != "200 30 30" ]] || fail "no blur beside the stroke: stroke colour"

seed '{"Preset":"Invert"}'
read -r X Y <<< "$(restored_page "$WORK/invert.png" \
  'shows "$1" 240 160 "[[ \$rgb == \"55 225 225\" ]]"')"
[[ -n $Y ]] || fail "no page on the inverted document"
read -r r g b <<< "$(pixel "$WORK/invert.png" $((X + 240)) $((Y + 160)))"
if [[ -n "${MORV_SCREENSHOT:-}" ]]; then cp "$WORK/invert.png" "${MORV_SCREENSHOT%.png}-invert.png"; fi
[[ "$r $g $b" == "55 225 225" ]] || fail "the inverted stroke reads $r $g $b"
echo "adjustment layers ok"
