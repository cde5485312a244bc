# The View menu as a user meets it: it stays open while "+" is pressed twice,
# "Ajuster" fits the page, "⟳ 15°" turns it (with the hint about the aids
# that rest meanwhile) and "0°" puts it back; "Sombre" darkens the interface
# and is stored; "Grille" shows the grid; with "Règles" on, a guide is pulled
# from the top ruler onto the page and dragged back off it. Widgets are found
# through the widget trace (MORV_UI_TRACE); with MORV_SCREENSHOT_DIR set the
# screenshots are kept there.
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
click() {
  local r
  r=($(settled "$1" "${2:-}"))
  xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
  sleep 0.3
  xdotool click 1
  sleep 0.3
}
# A control of the open View menu; the menu is still open afterwards.
in_menu() {
  click "$1" "##Menu_"
  sleep 0.2
  has "Ajuster" "##Menu_" || fail "'$1' closed the View menu"
}
HINT="Règles, guides, pot de peinture et détourage inactifs tant que la vue est tournée."

wait_for 'has "Vue" "##morv_top" && has "Traits : 0"'
click Vue "##morv_top"
wait_for 'has "Ajuster" "##Menu_"'
in_menu "+"
in_menu "+"
wait_for 'has "144 %" "##morv_top"'
in_menu Ajuster
wait_for '! has "144 %" "##morv_top"'
shot 0-fit.png

in_menu "⟳ 15°"
wait_for 'has "15°" "##Menu_" && has "$HINT" "##Menu_"'
shot 1-rotated.png
in_menu "0°"
wait_for '! has "$HINT" "##Menu_"'

in_menu Sombre
wait_for 'grep -q "\"theme\": \"dark\"" "$CONFIG_DIR/settings.json"'
shot 2-dark.png
in_menu Grille
shot 3-grid.png
in_menu "Règles"
# The title again closes the menu.
click Vue "##morv_top"
wait_for '! has "Ajuster" "##Menu_"'

# A guide pulled from the top ruler onto the page, then, with the Select
# tool, dragged back onto the ruler.
read_canvas
GX=$((ox + (cx0 + cx1) / 2))
drag "$GX" $((oy + cy0 + 9)) "$GX" $((oy + cy0 + 200))
wait_for 'has "Guide ajouté (glisser sur une règle pour le retirer)."'
shot 4-guide.png
xdotool key v
wait_for 'grep -qF "Sélection · " "$TRACE"'
# The canvas may move with the Select tool's options bar; the view keeps its
# place on it.
sleep 0.5
read_canvas
drag "$GX" $((oy + cy0 + 200)) "$GX" $((oy + cy0 + 2))
wait_for 'has "Guide supprimé."'
shot 5-guide-removed.png

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
grep -q '"theme": "dark"' "$CONFIG_DIR/settings.json" || fail "the theme was not kept"
echo "view menu ok"
