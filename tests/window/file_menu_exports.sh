# The File menu's exports and the two small menus as a user meets them, with
# a stand-in zenity answering the dialogs: the open File menu, "Exporter
# sous…" > "PNG" (the preview being prepared, held through MORV_JOB_GATE so
# that no machine is fast enough to skip that state, then shown, then
# Export…), "Exporter en plusieurs tailles…" (two sizes into one folder),
# "Préférences" > "Raccourcis clavier…" and the "À propos" menu. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$WORK/out/tailles"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
install_stub_zenity
answer "$WORK/out/apercu.png" "$WORK/out/tailles"
export MORV_JOB_GATE=$WORK/gate
mkdir -p "$MORV_JOB_GATE"
# enabled LABEL WINDOW-PREFIX: the widget takes clicks.
enabled() {
  awk -F'\t' -v l="$1" -v w="$2" '$2 == l && index($1, w) == 1 { f = $4 == 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# The preview's size label: "1280 × 800 · ≈ N Mo" (or Ko).
size_label() {
  awk -F'\t' 'index($1, "Aperçu") == 1 && index($2, "1280 × 800 · ≈ ") == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}

start_traced_editor
xdotool windowmove "$WIN" 0 0
wait_for 'has "Fichier" "##morv_top" && has "Traits : 0" "##morv_bottom"'
read_canvas
drag $((ox + cx0 + 100)) $((oy + cy0 + 100)) $((ox + cx0 + 400)) $((oy + cy0 + 250))
wait_for 'has "Traits : 1" "##morv_bottom"'

click Fichier "##morv_top"
wait_for 'has "Animation (frames)…" "##Menu_00"'
wshot 1-file-menu.png
for item in "Nouveau (Ctrl+N)" "Ouvrir… (Ctrl+O)" "Ouvrir récent" "Enregistrer le projet (Ctrl+S)" \
  "Importer une image…" "Importer un PSD…" "Importer un SVG…" "Coller une image (Ctrl+V)" \
  "Exporter en PNG (Ctrl+E)" "Exporter sous…" "Exporter en plusieurs tailles…" "Imprimer… (Ctrl+P)"; do
  has "$item" "##Menu_00" || fail "no $item in the File menu"
done
# The submenu opens under the pointer; its picture entries open the preview,
# which is prepared in the background while the window is live.
touch "$MORV_JOB_GATE/before"
click "Exporter sous…" "##Menu_00"
click PNG "##Menu_01"
wait_for 'has "Aperçu de l'"'"'export" && has "Préparation de l'"'"'aperçu…" "Aperçu" && menu_closed'
has "Exporter…" "Aperçu" || fail "no Export… in the preview window"
enabled "Exporter…" "Aperçu" && fail "Export… takes clicks before the preview is there"
size_label && fail "a size is shown before the preview is there"
wshot 2-preparing.png
rm "$MORV_JOB_GATE/before"
wait_for 'size_label && enabled "Exporter…" "Aperçu"'
has "Préparation de l'aperçu…" "Aperçu" && fail "still preparing once the size is shown"
wshot 2-preview.png
click "Exporter…" "Aperçu"
wait_for '[[ -s "$WORK/out/apercu.png" ]]'
info=$(identify "$WORK/out/apercu.png") || fail "the preview's export is no picture"
grep -q 'PNG 1280x800' <<< "$info" || fail "not the page: $info"

menu Fichier "Exporter en plusieurs tailles…"
wait_for 'has "Exporter en plusieurs tailles" && menu_closed'
wshot 3-multi-size.png
click "Exporter…" "Exporter en plusieurs tailles"
wait_for 'status_has "2 fichiers exportés (PNG)."'
for size in 1280x800 2560x1600; do
  info=$(identify "$WORK/out/tailles/Morvantine-$size.png") || fail "no file at $size"
  grep -q "PNG $size" <<< "$info" || fail "not $size: $info"
done
grep -q -- '--directory' "$WORK/zenity.log" || fail "no folder was asked for"

menu Préférences "Raccourcis clavier…"
wait_for 'has "Raccourcis clavier" && menu_closed'
wshot 4-shortcuts.png

click "À propos" "##morv_top"
wait_for 'has "Morvantine" "##Menu_00"'
has "Éditeur de dessin tactile · C++ + Dear ImGui" "##Menu_00" || fail "no subtitle"
wshot 5-about.png
# The labels are no buttons: a click leaves the menu open.
click "Morvantine" "##Menu_00"
wait_idle
has "Morvantine" "##Menu_00" || fail "a click on the name closed the menu"

close_editor
echo "file menu exports ok"
