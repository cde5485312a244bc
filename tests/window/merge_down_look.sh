# Merge down keeps what the canvas shows: a photo layer right above an
# Invert adjustment layer is not merged into it (the adjustment layer would
# hide it), and an Invert layer merged down into the photo below keeps the
# photo inverted, as one undo step.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
source "$(dirname "$0")/lib/page_pixels.sh"
under_xvfb "$@"

RECOVERY="$STATE_DIR/recovery.json"
mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
TRACE=$WORK/trace.txt
SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
mkdir -p "$SHOTS"
export MORV_UI_TRACE=$TRACE

# seed LOWER UPPER: a 480 × 320 document of two layers, the upper one
# active; "photo" is a vertical stroke of (200, 30, 30), 20 wide, at x = 240,
# "invert" an Invert adjustment layer.
seed() {
  local common='"visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"texts":[],"images":[],"raster_png":"","raster_origin":[0,0],"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null'
  local stroke='{"id":1,"points":[{"pos":[240.0,40.0],"width":20.0},{"pos":[240.0,280.0],"width":20.0}],"color":[200,30,30,255],"base_width":20.0,"tool":"Brush","fill":false,"z":1.0,"gradient":null,"anchors":null,"smooth":true}'
  local photo="\"name\":\"Photo\",$common,\"strokes\":[$stroke],\"adjustment\":null"
  local invert="\"name\":\"Reglage\",$common,\"strokes\":[],\"adjustment\":{\"Preset\":\"Invert\"}"
  local lower upper
  [[ $1 == photo ]] && lower=$photo || lower=$invert
  [[ $2 == photo ]] && upper=$photo || upper=$invert
  cat > "$RECOVERY" << JSON
{"layers":[{"id":1,$lower},{"id":2,$upper}],
"active_layer":1,"size":[480,320],"next_layer_id":3,"next_z":2.0,"format_version":1,
"named_selections":[],"guides":[],"frames":[],"active_frame":0}
JSON
}

# stroke_reads FILE "R G B": the stroke's middle, 240 px right and 160 px
# down from the page's corner, reads R G B.
stroke_reads() {
  local want=$2
  shows "$1" 240 160 '[[ $rgb == "$want" ]]'
}

# restored LOWER UPPER "R G B": the seeded document restored at 100 %,
# shown once its stroke reads R G B.
restored() {
  seed "$1" "$2"
  rm -f "$TRACE"
  start_editor
  click_settled_until "$WIN" "Restaurer" "! grep -q 'Récupération de session' '$TRACE'"
  wait_idle
  xdotool key --window "$WIN" ctrl+0
  shot_until "$WORK/before.png" "stroke_reads \"\$1\" \"$3\"" "$WIN"
}

stop_editor() {
  kill "$PID"
  wait "$PID" 2> /dev/null || true
}

merge_down() {
  menu Calque "Fusionner vers le bas"
  wait_for menu_closed
}

# The photo above the adjustment: refused, and the photo still shows as it
# did, over the inverted page.
restored invert photo "200 30 30"
merge_down
wait_for 'status_has "Calque de réglage : peins son masque ou choisis un autre calque."'
wait_for 'has "Photo (1)"'
shot_until "$SHOTS/merge-into-adjustment.png" \
  'stroke_reads "$1" "200 30 30"' "$WIN"
stop_editor

# The adjustment above the photo: merged, and the photo stays inverted.
restored photo invert "55 225 225"
merge_down
wait_for 'status_has "Calque fusionné vers le bas."'
wait_for '! has "Reglage (réglage)"'
shot_until "$SHOTS/adjustment-merged.png" 'stroke_reads "$1" "55 225 225"' "$WIN"
xdotool key --window "$WIN" ctrl+z
wait_for 'has "Reglage (réglage)"'
stop_editor
echo "merge down look ok"
