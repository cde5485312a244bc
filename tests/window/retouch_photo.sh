# A retouch brush over a photo as a user meets it: a two-tone picture dropped
# on the canvas is a placed element; a Dodge drag over it first turns it into
# the layer's pixels ("Rasterize", the picture unchanged) and then lightens
# the pixels under the stroke. Ctrl+Z takes the lightening back, a second
# Ctrl+Z gives the photo back as the element it was, which the Select tool
# picks. With MORV_SCREENSHOT_DIR set the screenshots are
# kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/dropped_photo.sh"
under_xvfb "$@"

drop_photo_with Dodge "Strength:"
brightness() { local rgb; rgb=($(pixel "$@")); echo $((rgb[0] + rgb[1] + rgb[2])); }
BEFORE=$(brightness "$SHOTS/1-photo.png" "$PX" "$PY")

input_until 'has "Photo rasterized: it is now part of the layer'"'"'s pixels."' \
  drag $((PX - 40)) "$PY" $((PX + 40)) "$PY"
off_canvas
shot_until "$SHOTS/2-dodged.png" '(($(brightness "$SHOTS/2-dodged.png" "$PX" "$PY") > BEFORE + 12))'
# Only where the stroke passed: the photo's corner keeps its colour.
expect_colour "$SHOTS/2-dodged.png" $((lx0 + 8)) $((ly0 + 8)) "$LEFT_RGB" "the photo away from the stroke"

undo_twice_to_the_photo
echo "retouch photo ok"
