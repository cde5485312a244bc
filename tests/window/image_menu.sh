# The Image menu and the resize dialog as a user meets them: a stroke drawn
# on the page, "Redimensionner l'image…" at 50 % applied, "Taille du
# canevas…" with the top-left anchor and a typed width, "Rogner les bords
# vides" down to the stroke, "Retourner horizontalement", and a named size
# from "Taille du document". Widgets are found through the widget trace
# (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1280 780
shot() { sleep 0.4; import -window "$WIN" "$SHOTS/$1"; }

has() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' "$TRACE"
}
# The rectangle of a widget once it has stopped moving (a window that fits
# its content takes its place over its first frames).
settled() {
  local r previous=""
  for _ in $(seq 100); do
    r=$(rect "$1" "${2:-}")
    if [[ -n $r && $r == "$previous" ]]; then echo "$r"; return 0; fi
    previous=$r
    sleep 0.2
  done
  fail "no settled widget '$1'"
}
point_at() {
  local r
  r=($(settled "$1" "${2:-}"))
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  sleep 0.4
}
click() {
  point_at "$@"
  xdotool click 1
  sleep 0.3
}
# menu ITEM...: opens the Image menu, rests on each submenu entry before the
# last and clicks the last; the whole menu then closes. OPEN_SHOT: a shot of
# the open menu first.
menu() {
  click Image "##morv_top"
  while (($# > 1)); do
    point_at "$1" "##Menu_"
    shift
  done
  point_at "$1" "##Menu_"
  if [[ -n ${OPEN_SHOT:-} ]]; then shot "$OPEN_SHOT"; fi
  OPEN_SHOT=
  click "$1" "##Menu_"
  wait_for '! has "Rogner les bords vides" "##Menu_"'
}
# Ctrl+click on a drag field, then the number typed and Enter.
type_into() {
  point_at "$1"
  xdotool keydown ctrl click 1 keyup ctrl
  sleep 0.3
  xdotool type "$2"
  # Held for a while: a press and release within one frame would not reach
  # the toolkit.
  xdotool keydown Return
  sleep 0.3
  xdotool keyup Return
  sleep 0.3
}
# colour_near FILE X Y R "R G B": a pixel within R of (X, Y) is within 40 of
# the colour on every channel.
colour_near() {
  local rgb=($5)
  convert "$1" -crop "$((2 * $4 + 1))x$((2 * $4 + 1))+$(($2 - $4))+$(($3 - $4))" txt: |
    awk -F'[ ,:()]+' -v r="${rgb[0]}" -v g="${rgb[1]}" -v b="${rgb[2]}" '
      NR > 1 { dr = $3 - r; dg = $4 - g; db = $5 - b
               if (dr * dr < 1600 && dg * dg < 1600 && db * db < 1600) f = 1 }
      END { exit !f }'
}

wait_for 'has "Image" "##morv_top" && has "Traits : 0"'
# An L of two strokes left of the page's middle: the flip shows it mirrored.
read_canvas
MX=$((ox + (cx0 + cx1) / 2)) MY=$((oy + (cy0 + cy1) / 2))
drag $((MX - 200)) $((MY - 100)) $((MX - 200)) $((MY + 60))
wait_for 'has "Traits : 1"'
drag $((MX - 200)) $((MY + 60)) $((MX - 60)) $((MY + 60))
wait_for 'has "Traits : 2"'
shot 1-drawn.png

OPEN_SHOT=2-menu.png menu "Redimensionner l'image…"
wait_for 'has "Taille actuelle : 1280×800"'
click "50 %"
wait_for 'has "Conserver les proportions"'
shot 3-resize-dialog.png
click Appliquer
wait_for 'has "Image redimensionnée : 640×400"'
wait_for '! has "Taille actuelle : 1280×800"'

menu "Taille du canevas…"
wait_for 'has "Ancrage du contenu :"'
# The top-left cell: the first "○" of the grid.
click "○"
type_into width 800
wait_for 'has "Taille actuelle : 640×400"'
shot 4-canvas-dialog.png
click Appliquer
wait_for 'has "Canevas : 800×400"'

menu "Rogner les bords vides"
wait_for 'grep -qF "Canevas rogné : " "$TRACE"'
shot 5-trimmed.png

menu "Retourner horizontalement"
wait_for 'has "Retourner horizontalement"'
shot 6-flipped.png

OPEN_SHOT=7-size-menu.png menu "Taille du document" "Écran" "Document par défaut (1280×800)"
wait_for 'has "Canevas : 1280×800"'
shot 8-default-size.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "image menu ok"
