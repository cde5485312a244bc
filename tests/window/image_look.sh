# Perspective, histogram, Before (hold) and a LUT as a user meets them: a
# photo-like image restored from a recovery file is selected, straightened
# with one slider, inspected in the histogram (held Before shows it upright
# again), then re-coloured by a .cube table picked through a stub dialog.
# With MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$CONFIG_DIR" "$STATE_DIR" "$WORK/bin"
echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
# A 240 × 160 picture: a warm gradient with a dark band, as a photo might be.
convert -size 240x160 gradient:'rgb(230,120,40)-rgb(60,40,30)' -fill 'rgb(20,20,20)' \
  -draw 'rectangle 0,70 239,89' "PNG32:$WORK/photo.png"
sed "s|@PNG@|$(base64 -w0 "$WORK/photo.png")|" "$HERE/image_look_seed.json" > "$STATE_DIR/recovery.json"
# The dialog answers with a table that swaps red and blue.
CUBE=$WORK/swap.cube
{
  echo 'TITLE "Swap"'
  echo 'LUT_3D_SIZE 2'
  for b in 0 1; do for g in 0 1; do for r in 0 1; do echo "$b $g $r"; done; done; done
} > "$CUBE"
printf '#!/bin/sh\necho "%s"\n' "$CUBE" > "$WORK/bin/zenity"
chmod +x "$WORK/bin/zenity"
export PATH="$WORK/bin:$PATH"
start_traced_editor

# The centre of a traced widget on the screen, once it has stopped moving.
centre() {
  local rect first
  wait_for "[[ -n \"\$(traced '$1')\" ]]"
  wait_idle
  wait_for "first=\$(traced '$1'); sleep 0.3; [[ \"\$(traced '$1')\" == \"\$first\" ]]"
  read -r x0 y0 x1 y1 <<< "$(traced "$1")"
  read -r ox oy <<< "$(window_origin)"
  echo $((ox + (${x0%.*} + ${x1%.*}) / 2)) $((oy + (${y0%.*} + ${y1%.*}) / 2))
}
click() {
  xdotool mousemove "$1" "$2"
  wait_idle
  xdotool mousedown 1
  wait_idle
  xdotool mouseup 1
  wait_idle
}
click_widget() { click $(centre "$1"); }
click_widget "Restaurer"
wait_for "! has 'Récupération de session'"
wait_for '[[ -n "$(traced canvas)" ]]'
# The restored page shows fitted; at 100 % (Ctrl+0) a page pixel is a
# screen pixel.
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_(top|bottom)/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
xdotool key ctrl+0
wait_for '[[ "$(zoom_shown)" == 100 ]]'
xdotool key v
wait_for "has '↖ Sélection'"
# The 900 × 500 page shows whole at 100 %: the image's centre lies 310 px
# left of the page's centre.
shot 0-select-tool.png
read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/0-select-tool.png" "250,250,252")"
[[ -n ${px1:-} ]] || fail "no page on the canvas"
IX=$(((px0 + px1) / 2 - 310)) IY=$(((py0 + py1) / 2))
click "$IX" "$IY"
shot 1-selected.png

# Perspective: drag the top-right X slider to its right end, then Apply.
click_widget "Perspective"
read -r SX SY <<< "$(centre 'Haut-droit X')"
xdotool mousemove "$SX" "$SY"; wait_idle
xdotool mousedown 1; wait_idle
xdotool mousemove $((SX + 80)) "$SY"; wait_idle
xdotool mouseup 1; wait_idle
click_widget "Appliquer"
wait_for "has 'Perspective appliquée.'"
shot 2-perspective.png

# Histogram, then Before held: the upright image is back (the window opens
# in the middle of the screen, right of the image).
wait_for "! has 'Haut-droit X'"
click $(centre "Histogramme")
wait_for "has 'histogram plot'"
shot 3-histogram.png
# Inside the warped image's added corner, outside the upright image.
AX=$((IX + 170)) AY=$((IY - 75))
warm() { local rgb; rgb=($(pixel "$1" "$AX" "$AY")); ((${rgb[0]} > ${rgb[2]} + 40)); }
warm "$SHOTS/3-histogram.png" || fail "no warped pixel at ($AX, $AY): $(pixel "$SHOTS/3-histogram.png" "$AX" "$AY")"
read -r BX BY <<< "$(centre '👁 Avant (maintenir)')"
xdotool mousemove "$BX" "$BY"; wait_idle
# The screen is read until the press shows (a frame the press has not yet
# reached would show the warp still).
xdotool mousedown 1
poll 30 'import -window root "$SHOTS/4-before-held.png"; ! warm "$SHOTS/4-before-held.png"' ||
  fail "holding Before did not show the upright image"
xdotool mouseup 1
poll 30 'import -window root "$SHOTS/5-released.png"; warm "$SHOTS/5-released.png"' ||
  fail "releasing Before did not bring the warp back"
click_widget "Fermer"

# LUT: import through the stub dialog, apply, and read a pixel of the image.
click $(centre "LUT")
click_widget "Importer…"
wait_for "has 'LUT chargée : swap'"
# Before's undo and redo cleared the selection: select the image again.
click "$IX" "$IY"
click_widget "Appliquer"
wait_for "has 'LUT appliquée « swap ».'"
shot 6-lut.png
rgb=($(pixel "$SHOTS/6-lut.png" "$IX" $((IY - 40))))
((${rgb[2]} > ${rgb[0]} + 20)) || fail "the LUT did not swap red and blue: (${rgb[*]})"

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || { cat "$WORK/err.log" >&2; fail "exit status $?"; }
echo "image look ok"
