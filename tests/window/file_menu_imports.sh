# The File and Filters menus as a user meets them, with a stand-in zenity
# answering the file dialogs: "Importer une image…" places a PNG in the middle
# of the page, "Filtres" > "Négatif" inverts it, "Exporter en PNG (Ctrl+E)"
# writes the page, then "Importer un PSD…" (two layers written by ImageMagick)
# and "Importer un SVG…" each become the document, shown fitted and looked at
# at 100 % (Ctrl+0). Every item closes the menu, and so does Escape.
# With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR" "$WORK/in" "$WORK/out"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
convert -size 200x100 xc:'rgb(200,40,40)' "$WORK/in/brique.png"
convert -size 100x80 xc:'#fafafc' \
  \( -size 40x30 xc:red -set label Rouge -set page +10+20 \) \
  \( -size 50x20 xc:'rgb(0,0,255)' -set label Bleu -set page +45+5 \) \
  -depth 8 -compress RLE "$WORK/in/calques.psd"
cat > "$WORK/in/plan.svg" << 'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="90" height="60">
  <rect x="0" y="0" width="90" height="60" fill="#1060d0"/>
  <text x="10" y="40" font-size="20" fill="#ffffff">Plan</text>
</svg>
SVG
install_stub_zenity
answer "$WORK/in/brique.png" "$WORK/out/page.png" "$WORK/in/calques.psd" "$WORK/in/plan.svg"

start_traced_editor
xdotool windowmove "$WIN" 0 0
wait_for 'has "Fichier" "##morv_top" && has "Traits : 0" "##morv_bottom"'
read -r CX CY <<< "$(canvas_centre)"
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_(top|bottom)/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
# at_100: the document, shown fitted, back at 100 %.
at_100() {
  xdotool key ctrl+0
  wait_for '[[ "$(zoom_shown)" == 100 ]]'
}
# The start-up page shows fitted too; the image is measured at 100 %.
at_100

# Escape closes the open menu.
click Fichier "##morv_top"
wait_for 'has "Importer une image…" "##Menu_"'
xdotool key Escape
wait_for menu_closed

# The image in the middle of the page, selected, the Select tool current.
menu Fichier "Importer une image…"
wait_for 'status_has "Image importée — déplacez-la (outil Sélection)."'
wait_for menu_closed
wshot 1-image.png
# The page sits where the view was first laid out, which depends on the bars
# above the canvas then: the image is found where it is drawn, 200 × 100.
read -r BX0 BY0 BX1 BY1 <<< "$(canvas_colour_box "$SHOTS/1-image.png" "200,40,40")"
[[ -n ${BY1:-} ]] && ((BX1 - BX0 >= 195 && BX1 - BX0 <= 205 && BY1 - BY0 >= 95 && BY1 - BY0 <= 105)) ||
  fail "the imported image is not drawn 200 × 100: ${BX0:-} ${BY0:-} ${BX1:-} ${BY1:-}"
CX=$(((BX0 + BX1) / 2)) CY=$(((BY0 + BY1) / 2))
expect_colour "$SHOTS/1-image.png" $((CX + 130)) "$CY" "250 250 252" "the page beside the image"
grep -q -- '--file-filter=Images |' "$WORK/zenity.log" || fail "no Images filter: $(cat "$WORK/zenity.log")"

menu Filtres "Négatif"
wait_for 'status_has "Filtre appliqué : Négatif"'
wait_for menu_closed
wshot 2-negative.png
expect_colour "$SHOTS/2-negative.png" "$CX" "$CY" "55 215 215" "the inverted image"

menu Fichier "Exporter en PNG (Ctrl+E)"
wait_for '[[ -s "$WORK/out/page.png" ]]'
info=$(identify "$WORK/out/page.png") || fail "the export is no picture"
grep -q 'PNG 1280x800' <<< "$info" || fail "not the page: $info"
centre=$(convert "$WORK/out/page.png" -crop 1x1+640+400 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
[[ $centre == "55 215 215" ]] || fail "the exported centre is $centre"

# A PSD of two layers becomes the document, each layer in its place; the
# picture and the filter above are not saved, so it asks first.
menu Fichier "Importer un PSD…"
click "Ne pas enregistrer" "##unsaved"
wait_for 'status_has "Fichier PSD importé." && status_has "100×80"'
grep -q -- '--file-filter=PSD (.psd) |' "$WORK/zenity.log" || fail "no PSD filter"
wait_for menu_closed
at_100
read -r CX CY <<< "$(canvas_centre)"
wshot 3-psd.png
# Document (30, 35) is red, (70, 15) blue, (80, 70) the page; the document's
# centre (50, 40) lies at the canvas's centre at zoom 100 %.
expect_colour "$SHOTS/3-psd.png" $((CX - 20)) $((CY - 5)) "255 0 0" "the red layer"
expect_colour "$SHOTS/3-psd.png" $((CX + 20)) $((CY - 25)) "0 0 255" "the blue layer"
expect_colour "$SHOTS/3-psd.png" $((CX + 30)) $((CY + 30)) "250 250 252" "the PSD's page"
has "Rouge (0)" "##morv_side" || fail "no layer Rouge in the panel"
has "Bleu (0)" "##morv_side" || fail "no layer Bleu in the panel"

menu Fichier "Importer un SVG…"
wait_for 'status_has "Fichier SVG importé." && status_has "90×60"'
wait_for menu_closed
at_100
read -r CX CY <<< "$(canvas_centre)"
wshot 4-svg.png
expect_colour "$SHOTS/4-svg.png" $((CX + 30)) $((CY + 20)) "16 96 208" "the SVG's rectangle"

# Cancelling a dialog changes nothing and closes the menu all the same.
asked=$(dialogs_asked)
menu Fichier "Importer un PSD…"
wait_for '(( $(dialogs_asked) == asked + 1 ))'
wait_for menu_closed
status_has "Fichier SVG importé." || fail "the cancel changed the status"
status_has "90×60" || fail "the cancel changed the document"

close_editor
echo "file menu imports ok"
