# The top area and the status bar as a user meets them: French labels from
# the settings, "EN" switches every label to English and is remembered, a
# tool's hover text, groups collapse and open, a shape is picked, the zoom
# moves with the quick controls and the status bar, and a narrow window wraps
# the tool strip and shows the hint glyph. Widgets are found through the
# widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the four
# screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
# Room for the whole keyboard hint until the narrow step.
xdotool windowmove "$WIN" 0 0
resize_window 1280 760

UNDO=$'\xee\x82\x8a'
FIT=$'\xee\x98\xa6'
HINT_GLYPH=$'\xee\x8b\x8e'

# has LABEL [WINDOW-PREFIX]: the widget is in the latest trace.
has() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# rect LABEL [WINDOW-PREFIX]: "x0 y0 x1 y1" of the widget.
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' "$TRACE"
}
hover_text() { awk -F'\t' '$1 == "hover" { print $2 }' "$TRACE"; }
point_at() {
  local r
  r=($(rect "$1" "${2:-}"))
  [[ ${#r[@]} -eq 4 ]] || fail "no widget $1"
  xdotool mousemove --window "$WIN" $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2))
  wait_idle
}
click() {
  point_at "$1" "${2:-}"
  firm_click
  wait_idle
}
shot() { settled_shot "$SHOTS/$1" "$WIN"; }

wait_for 'has "Fichier" "##morv_top" && has "Pinceau · 6 px" "##morv_bottom"'
wait_for 'has "V/B/E/L/R/O/T/I/H · Suppr efface · Ctrl+D duplique · Espace=pan · Ctrl+±/0 zoom · Ctrl+Z · Ctrl+N/O/S/E"'
for label in Édition Calque Image Vue Filtres Préférences "À propos" "$UNDO" FR EN; do
  has "$label" "##morv_top" || fail "no $label in the bar"
done
shot 1-french.png

click EN "##morv_top"
wait_for 'has "File" "##morv_top"'
for label in File Edit Layer Image View Filters Preferences About "Drawing" "Select (V)" \
  "Brush · 6 px" "Strokes : 0" "Layer 1 · 1280×800"; do
  has "$label" || fail "no $label in English"
done
for label in Fichier Préférences Dessin "Traits : 0"; do
  has "$label" && fail "$label still in French"
done
grep -q '"lang": "en"' "$CONFIG_DIR/settings.json" || fail "the language was not stored"
shot 2-english.png

point_at "Select (V)" "##morv_top"
wait_for '[[ "$(hover_text)" == "Select (V) — Select, move, resize and rotate elements\nShortcut : V" ]]'
shot 3-tooltip.png

# A new user's round: fold Drawing and open it again, pick a shape, zoom.
click Drawing "##morv_top"
wait_for '! has Pencil "##morv_top"'
click Drawing "##morv_top"
wait_for 'has Pencil "##morv_top"'
click Shapes "##morv_top"
wait_for 'has "Ellipse (O)" "##Popup"'
click "Ellipse (O)" "##Popup"
wait_for 'has "⬭ Ellipse · 6 px" "##morv_bottom" && ! has "Ellipse (O)" "##Popup"'
# The page starts fitted: "+" zooms in from there, and Fit comes back.
zoom_top() { awk -F'\t' '$1 ~ /^##morv_top/ && $2 ~ /^[0-9]+ %$/ { print $2; exit }' "$TRACE"; }
FITTED=$(zoom_top)
[[ -n $FITTED ]] || fail "no zoom in the top area"
click "+" "##morv_top"
wait_for '[[ -n "$(zoom_top)" && "$(zoom_top)" != "$FITTED" ]]'
ZOOMED=$(zoom_top)
click "$FIT" "##morv_bottom"
wait_for '[[ -n "$(zoom_top)" && "$(zoom_top)" != "$ZOOMED" ]]'

resize_window 560 600
xdotool mousemove --window "$WIN" 300 300
wait_for 'has "$HINT_GLYPH" "##morv_bottom"'
select_rect=($(rect "Select (V)" "##morv_top"))
text_rect=($(rect "Text (T)" "##morv_top"))
((text_rect[1] > select_rect[3])) || fail "the tool strip did not wrap"
shot 4-narrow.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "top area ok"
