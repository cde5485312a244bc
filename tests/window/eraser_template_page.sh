# The Eraser leaves a template's page, as a new user meets it: on the promo
# post template chosen on a first run, an Eraser drag in its default Object
# mode down through the orange banner takes the banner and leaves the dark
# page, which covers the whole page under it. With MORV_SCREENSHOT_DIR set
# the screenshots are kept.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

start_first_run_editor
open_promo_template
wait_for 'has "Traits : 2" "##morv_bottom"'

read_page_box
# The banner lies across x = 28 % of the page at 75 % of its height.
X=$((px0 + (px1 - px0) * 28 / 100))
Y0=$((py0 + (py1 - py0) * 66 / 100)) Y1=$((py0 + (py1 - py0) * 84 / 100))

xdotool key e
wait_for 'grep -qF "Gomme · " "$TRACE"'
drag "$X" "$Y0" "$X" "$Y1"
wait_for '! has "Traits : 2" "##morv_bottom"'
has "Traits : 1" "##morv_bottom" || fail "the drag took the page along with the banner"
xdotool mousemove 0 0
shot 1-erased.png
expect_colour "$SHOTS/1-erased.png" "$X" $(((Y0 + Y1) / 2)) "30 41 59" "the page where the banner was"
expect_colour "$SHOTS/1-erased.png" $((px0 + (px1 - px0) * 90 / 100)) \
  $((py0 + (py1 - py0) * 95 / 100)) "30 41 59" "the page away from the drag"

close_editor
echo "eraser template page ok"
