# The pixel tools as a user meets them: the Pixel brush paints along a drag
# and Ctrl+Z takes the paint away; the Airbrush held still keeps depositing
# (darker after 1.5 s than after 0.3 s); R then a drag with Shift held draws
# a square; a Measure drag shows its length and angle in the options bar.
# Every tool group is open. With MORV_SCREENSHOT_DIR set the screenshots are
# kept there.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en","collapsed_toolbar_groups":[]}' > "$CONFIG_DIR/settings.json"
start_traced_editor

brightness() { local rgb; rgb=($(pixel "$@")); echo $((rgb[0] + rgb[1] + rgb[2])); }
# A widget of the trace, clicked in its middle.
click_item() {
  local r
  r=($(traced "$1"))
  [[ ${#r[@]} -eq 4 ]] || fail "no widget $1"
  xdotool mousemove $((ox + (${r[0]%.*} + ${r[2]%.*}) / 2)) $((oy + (${r[1]%.*} + ${r[3]%.*}) / 2))
  wait_idle
  firm_click
  wait_idle
}
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 steps=12
  xdotool mousemove "$x0" "$y0"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
    sleep 0.05
  done
  xdotool mouseup 1
  wait_idle
}
# The page colour's brightness is 752: painted means clearly darker.
painted() { (($(brightness "$@") < 600)); }
blank() { (($(brightness "$@") > 740)); }

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" && -n "$(traced "Pixel brush")" ]]'
read_canvas
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))

# Pixel brush: a horizontal drag across the middle, then undo.
click_item "Pixel brush"
drag $((CX - 150)) "$CY" $((CX + 150)) "$CY"
shot 1-pixel-brush.png
for dx in -100 0 100; do
  painted "$SHOTS/1-pixel-brush.png" $((CX + dx)) "$CY" ||
    fail "no paint at ($((CX + dx)), $CY): $(pixel "$SHOTS/1-pixel-brush.png" $((CX + dx)) "$CY")"
done
xdotool key ctrl+z
shot 2-undone.png
for dx in -100 0 100; do
  blank "$SHOTS/2-undone.png" $((CX + dx)) "$CY" || fail "paint left at $((CX + dx)) after the undo"
done

# let_run: the stopped-and-woken editor is given a frame's worth of
# processor time (30 ms, 5 s at most) before the next look stops it again:
# on a starved machine, a look as slow as a second would otherwise leave it
# stopped nearly all the time, and no paint would ever come.
let_run() {
  read_ticks "$PID" || return 0
  local t0=$TICKS
  poll 5 'read_ticks "$PID" && ((TICKS >= t0 + 3))' || true
}

# Airbrush held still: it keeps spraying.
click_item "Airbrush"
# The darkest the spray can lay: the pixel brush's stroke, at full strength.
full=$(brightness "$SHOTS/1-pixel-brush.png" "$CX" "$CY")
AY=$((CY + 80))
for AX in $((CX - 100)) $((CX - 40)) $((CX + 20)); do
  xdotool mousemove "$AX" "$AY"
  wait_idle
  xdotool mousedown 1
  # The first paint under the pointer, then darker paint there while the
  # pointer rests. Each look is taken with the editor stopped: a screenshot
  # that takes a second on a busy machine would otherwise let the spray
  # reach full strength before it is read.
  poll 60 'kill -STOP "$PID"; import -window root "$SHOTS/3-airbrush-early.png"
    early=$(brightness "$SHOTS/3-airbrush-early.png" "$AX" "$AY"); kill -CONT "$PID"
    ((early < 752)) || { let_run; false; }' || fail "the airbrush laid no paint at ($AX, $AY)"
  ((early > full + 12)) && break
  # A starved machine drew so many frames before the first shot came that
  # the paint there is already at full strength: the hold starts again on a
  # clean spot.
  xdotool mouseup 1
  early=""
done
[[ -n $early ]] || fail "the first airbrush shot always came with the paint at full strength ($full)"
shot_until "$SHOTS/4-airbrush-late.png" \
  '(($(brightness "$SHOTS/4-airbrush-late.png" "$AX" "$AY") < early))'
xdotool mouseup 1

# R, then a drag with Shift: a square (its bottom edge as far down as its side).
xdotool mousemove "$CX" $((CY - 150))
xdotool key r
wait_idle
SX=$((CX + 60)) SY=$((CY - 150))
xdotool keydown shift
drag "$SX" "$SY" $((SX + 120)) $((SY + 40))
xdotool keyup shift
shot 5-square.png
# The ink's bounding box around the drag: as tall as it is wide.
read -r w h <<< "$(convert "$SHOTS/5-square.png" -crop 260x260+$((SX - 60))+$((SY - 60)) +repage \
  -colorspace gray -threshold 50% -trim -format "%w %h" info:)"
((w > 80 && w - h <= 3 && h - w <= 3)) || fail "the Shift drag drew a $w × $h box, not a square"

# Measure: the bar shows "… px · …°".
click_item "Measure"
input_until 'grep -q " px · .*°" "$TRACE"' drag $((CX - 100)) $((CY + 150)) $((CX + 50)) $((CY + 150))
shot 6-measure.png

"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "raster paint ok"
