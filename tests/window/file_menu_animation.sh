# "Fichier" > "Animation (frames)…" as a user meets it: a second frame is
# added, a grey stroke drawn in it with the Brush, the onion skin ticked and
# frame 1 shown (the stroke then shows as a green ghost over the page, which
# the neighbour's own page does not veil), and the animation exported as a GIF and an APNG through a stand-in
# zenity, each file checked by an independent reader. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"
for tool in pngcheck apngdis; do
  command -v "$tool" > /dev/null || fail "$tool missing (scripts/install-deps.sh)"
done

mkdir -p "$CONFIG_DIR" "$WORK/out"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
install_stub_zenity
answer "$WORK/out/anim.gif" "$WORK/out/anim.png"

start_traced_editor
xdotool windowmove "$WIN" 0 0
wait_for 'has "Fichier" "##morv_top" && has "Traits : 0" "##morv_bottom"'

menu Fichier "Animation (frames)…"
wait_for 'has "Animation" && has "＋ Ajouter une frame" && menu_closed'
click "＋ Ajouter une frame" "Animation"
wait_for 'has "Animation : 2 frame(s)" && has "Frame 2"'

# A mid grey (a light one would wash out to white under the green tint), then
# a level stroke across the free top left of the page.
click "swatch:quick:9" "##morv_top"
read_canvas
Y=$((cy0 + 80))
X0=$((cx0 + 60)) X1=$((cx0 + 260))
drag $((ox + X0)) $((oy + Y)) $((ox + X1)) $((oy + Y))
wait_for 'has "Traits : 1" "##morv_bottom"'
wshot 1-frame-2.png
MID=$(((X0 + X1) / 2))
PAGE_X=$((cx0 + 160)) PAGE_Y=$((cy0 + 160))
expect_colour "$SHOTS/1-frame-2.png" "$MID" "$Y" "130 130 140" "the grey stroke"

click "Pelure d'oignon" "Animation"
click "Frame 1" "Animation"
wait_for 'has "Traits : 0" "##morv_bottom"'
wshot 2-onion.png
read -r r g b <<< "$(pixel "$SHOTS/2-onion.png" "$MID" "$Y")"
((g > r + 20 && g > b + 20)) || fail "the ghost of the stroke is $r $g $b, not green"
expect_colour "$SHOTS/2-onion.png" "$PAGE_X" "$PAGE_Y" "250 250 252" "the page beside the ghost"
read -r pr pg pb <<< "$(pixel "$SHOTS/2-onion.png" "$PAGE_X" "$PAGE_Y")"
((pr > r + 20 && pb > b + 20)) || fail "the ghost ($r $g $b) does not stand out from the page ($pr $pg $pb)"

click "Exporter en GIF animé…" "Animation"
# The status bar cuts a long path at its end (a temporary folder under the
# build tree is long): the whole message is read where it is whole.
wait_for 'status_has "GIF animé enregistré : " && status_whole_has "/out/anim.gif"'
info=$(identify "$WORK/out/anim.gif") || fail "identify cannot read the GIF"
frames=$(wc -l <<< "$info")
((frames == 2)) || fail "the GIF holds $frames frames"
[[ $(grep -c 'GIF 1280x800' <<< "$info") == 2 ]] || fail "the GIF's frames are not the page's size: $info"

click "Exporter en APNG animé…" "Animation"
wait_for 'status_has "APNG animé enregistré : " && status_whole_has "/out/anim.png"'
pngcheck -q "$WORK/out/anim.png" > "$WORK/pngcheck.txt" 2>&1 || fail "pngcheck: $(cat "$WORK/pngcheck.txt")"
mkdir -p "$WORK/apng" && cp "$WORK/out/anim.png" "$WORK/apng/"
(cd "$WORK/apng" && apngdis anim.png > "$WORK/apngdis.txt" 2>&1) || fail "apngdis: $(cat "$WORK/apngdis.txt")"
pngs=$(find "$WORK/apng" -name 'apngframe*.png' | wc -l)
((pngs == 2)) || fail "apngdis found $pngs frames: $(cat "$WORK/apngdis.txt")"

close_editor
echo "file menu animation ok"
