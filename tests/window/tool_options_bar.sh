# The tool options bar as a user meets it: with the Brush, a colour typed in
# the hexadecimal field is the colour of the next stroke; the bar follows the
# tool (Select with the Wand, Polygon, Text with its font list) in French and
# in English, and in a narrow window its row wraps. In every state the bar's
# widgets stay inside the window and do not overlap. Widgets are found
# through the widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$STATE_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0

TOP="##morv_top"
has() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' "$TRACE"
}
point_at() {
  local r
  r=($(rect "$1" "${2:-}"))
  [[ ${#r[@]} -eq 4 ]] || fail "no widget $1"
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  wait_idle
}
click() {
  point_at "$1" "${2:-}"
  firm_click
  wait_idle
}
# The top area down to the canvas, under NAME.
shot() {
  local r
  r=($(rect canvas))
  # Off the bar, so that no hover text covers it.
  xdotool mousemove --window "$WIN" $((${r[0]%.*} + 40)) $((${r[3]%.*} - 40))
  settled_shot "$WORK/full.png" "$WIN"
  convert "$WORK/full.png" -crop "x$((${r[1]%.*} + 4))+0+0" +repage "$SHOTS/$1"
}
# Every widget of the top area from the bar's first row down lies inside the
# window and overlaps no other.
check_layout() {
  local first=$1 width
  width=$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
  awk -F'\t' -v top="$TOP" -v first="$first" -v width="$width" '
    $1 == top && NF >= 3 { n++; split($3, r, " "); lab[n] = $2; x0[n] = r[1]; y0[n] = r[2]; x1[n] = r[3]; y1[n] = r[4]
      if ($2 == first && start == "") start = r[2] }
    END {
      if (start == "") { print "no " first; exit 1 }
      for (i = 1; i <= n; i++) {
        if (y0[i] < start) continue
        if (x1[i] > width + 0.5) { print lab[i] " passes the right edge"; bad = 1 }
        for (j = i + 1; j <= n; j++) {
          if (y0[j] < start) continue
          if (x0[i] < x1[j] - 0.5 && x0[j] < x1[i] - 0.5 && y0[i] < y1[j] - 0.5 && y0[j] < y1[i] - 0.5) {
            print lab[i] " overlaps " lab[j]; bad = 1
          }
        }
      }
      exit bad
    }' "$TRACE" || fail "layout of the bar after $first"
}

wait_for 'has "Taille :" "$TOP" && has hex "$TOP" && has canvas'
check_layout "Taille :"
shot brush-fr.png

# The typed colour, then a stroke in it.
click hex "$TOP"
xdotool type --delay 60 c81e1e
wait_idle
# The press on the canvas takes the focus from the field and starts the stroke.
read -r cx0 cy0 cx1 cy1 <<< "$(rect canvas)"
cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
X0=$((cx0 + (cx1 - cx0) / 3))
X1=$((cx0 + (cx1 - cx0) * 2 / 3))
Y=$((cy0 + (cy1 - cy0) / 2))
xdotool mousemove --window "$WIN" "$X0" "$Y"
wait_idle
xdotool mousedown 1
wait_idle
for ((i = 1; i <= 12; i++)); do
  xdotool mousemove --window "$WIN" $((X0 + (X1 - X0) * i / 12)) "$Y"
  sleep 0.05
done
xdotool mouseup 1
wait_for 'grep -q "Traits : 1" "$TRACE"'
wait_idle
import -window "$WIN" "$WORK/stroke.png"
ink=$(convert "$WORK/stroke.png" -crop "$((X1 - X0))x9+$X0+$((Y - 4))" +repage \
  -fill white -opaque "srgb(200,30,30)" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
((ink > 100)) || fail "the stroke is not in (200, 30, 30): $ink pixels"

click "Sélection (V)" "$TOP"
wait_for 'has "Mode :" "$TOP"'
click Baguette "$TOP"
wait_for 'has tolerance "$TOP" && has "Portée :" "$TOP"'
check_layout "Mode :"
shot select-wand-fr.png

click Formes "$TOP"
wait_for 'has Polygone "##Popup"'
click Polygone "##Popup"
wait_for 'has sides "$TOP" && has Rempli "$TOP"'
check_layout "Taille :"
shot polygon-fr.png

click "Texte (T)" "$TOP"
wait_for 'has font_combo "$TOP" && has "Police système :" "$TOP"'
check_layout "Taille :"
click font_combo "$TOP"
wait_for 'has "(intégrée : Sans/Mono)" && has "DejaVu Sans"'
shot text-fr.png
import -window "$WIN" "$SHOTS/text-popup-fr.png"
xdotool key Escape
wait_idle

click EN "$TOP"
wait_for 'has "Size:" "$TOP" && has "System font:" "$TOP"'
check_layout "Size:"
shot text-en.png
click "Brush (B)" "$TOP"
wait_for 'has "Opacity:" "$TOP"'
check_layout "Size:"
shot brush-en.png
click "Select (V)" "$TOP"
wait_for 'has "Scope:" "$TOP"'
check_layout "Mode:"
shot select-wand-en.png
click Shapes "$TOP"
wait_for 'has Polygon "##Popup"'
click Polygon "##Popup"
wait_for 'has sides "$TOP"'
check_layout "Size:"
shot polygon-en.png

# A narrow window: the bar wraps onto more rows and still fits.
resize_window 640 760
xdotool mousemove --window "$WIN" 300 500
wait_idle
wait_for 'r=($(rect Stabilization "$TOP")); s=($(rect Size: "$TOP")); (( ${r[1]%.*} > ${s[3]%.*} ))'
check_layout "Size:"
shot polygon-narrow-en.png
click "Text (T)" "$TOP"
wait_for 'has font_combo "$TOP"'
check_layout "Size:"
shot text-narrow-en.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "tool options bar ok"
