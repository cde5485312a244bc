# The Layer menu as a user meets it: "Ajouter" adds "Calque 2", the
# adjustment submenu's "Négatif" turns the page dark, the fill submenu's
# "Dégradé radial" covers it with a white-to-black disc, and "Grouper avec le
# dessous" groups the top two layers. Widgets are found through the widget
# trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the screenshots are kept
# there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
start_traced_editor
xdotool windowmove "$WIN" 0 0
xdotool windowsize "$WIN" 1280 780
shot() { sleep 0.4; import -window "$WIN" "$SHOTS/$1"; }

# has LABEL [WINDOW-PREFIX]: the widget is in the latest trace.
has() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' "$TRACE"
}
point_at() {
  local r
  wait_for "has \"$1\" \"${2:-}\""
  r=($(rect "$1" "${2:-}"))
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  sleep 0.4
}
click() {
  point_at "$@"
  xdotool click 1
  sleep 0.3
}
# menu ITEM...: opens the Layer menu, rests on each submenu entry given
# before the last and clicks the last one; the whole menu then closes. With
# OPEN_SHOT set, the open menu is shot under that name first.
menu() {
  click Calque "##morv_top"
  while (($# > 1)); do
    point_at "$1" "##Menu_"
    shift
  done
  point_at "$1" "##Menu_"
  if [[ -n ${OPEN_SHOT:-} ]]; then shot "$OPEN_SHOT"; fi
  OPEN_SHOT=
  click "$1" "##Menu_"
  wait_for '! has "Ajouter" "##Menu_"'
}
# The page's colour at its centre, read from a screenshot.
page_centre() {
  read_canvas
  pixel "$1" $(((cx0 + cx1) / 2)) $(((cy0 + cy1) / 2))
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

wait_for 'has "Calque" "##morv_top" && has "Traits : 0"'
menu Ajouter
wait_for 'has "Calque 2 (0)"'
# The whole page in view, and a stroke of the default ink across its middle
# on the new layer.
click "$(printf '\xee\x98\xa6')" "##morv_bottom"
read_canvas
MX=$((ox + (cx0 + cx1) / 2)) MY=$((oy + (cy0 + cy1) / 2))
drag $((MX - 150)) "$MY" $((MX - 20)) "$MY"
wait_for 'has "Traits : 1"'
shot 1-added.png
colour_near "$SHOTS/1-added.png" $((MX - 80)) "$MY" 3 "20 20 30" || fail "no stroke drawn"

OPEN_SHOT=2-adjustment-submenu.png menu "Ajouter un calque d'ajustement" "Négatif"
ADDED="Calque d'ajustement « Négatif » ajouté."
wait_for 'has "$ADDED"'
shot 2-inverted.png
# The dark ink turns light; the empty page around it has nothing to invert.
colour_near "$SHOTS/2-inverted.png" $((MX - 80)) "$MY" 3 "235 235 225" ||
  fail "the stroke is not inverted"

OPEN_SHOT=3-fill-submenu.png menu "Nouveau calque de remplissage" "Dégradé radial"
wait_for 'has "Calque de remplissage « Dégradé radial » ajouté."'
shot 3-radial.png
# White in the middle and darker towards the left edge of the page.
read -r r g b <<< "$(page_centre "$SHOTS/3-radial.png")"
((r > 215)) || fail "the radial fill is not white in its centre: $r $g $b"

menu "Grouper avec le dessous"
wait_for 'has "Calques groupés."'
shot 4-grouped.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "layer menu ok"
