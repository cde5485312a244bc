# The Pixel brush over a photo as a new user meets it: a two-tone picture
# dropped on the canvas is a placed element; a Pixel brush drag over it
# first turns it into the layer's pixels ("Rasterize", the picture
# unchanged), then paints a stroke that shows. Ctrl+Z takes the stroke
# back, a second Ctrl+Z gives the photo back as the element it was, which
# the Select tool picks. With MORV_SCREENSHOT_DIR set the screenshots are
# kept there.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/dropped_photo.sh"
under_xvfb "$@"

drop_photo_with "Pixel brush" "Hardness:"
# The stroke's colour: neither the photo's nor the page's.
stroke_shows() { ! near "$1" "$PX" "$PY" 100 80 60 && ! near "$1" "$PX" "$PY" 250 250 252; }

input_until 'has "Photo rasterized: it is now part of the layer'"'"'s pixels."' \
  drag $((PX - 40)) "$PY" $((PX + 40)) "$PY"
off_canvas
# The stroke shows over what was the photo, and only where it passed.
shot_until "$SHOTS/2-painted.png" 'stroke_shows "$SHOTS/2-painted.png"'
expect_colour "$SHOTS/2-painted.png" $((lx0 + 8)) $((ly0 + 8)) "$LEFT_RGB" "the photo away from the stroke"

undo_twice_to_the_photo
echo "pixel brush photo ok"
