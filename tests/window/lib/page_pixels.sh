# Reading the page in a window screenshot, sourced after common.sh: the page
# is the only area of its colour, so where it lies on the screen is found from
# the picture itself, whatever the zoom and panels put around it.

# pixel FILE X Y: "R G B" of the screenshot pixel at (x, y), alpha left out.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt: | tail -1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}
# The page's top-left corner "X Y" on the screen: its box is the trimmed
# mask's.
page_corner() {
  convert "$1" -alpha off -fill black +opaque "srgb(250,250,252)" -format '%@' info: |
    sed -E 's/[0-9]+x[0-9]+\+([0-9]+)\+([0-9]+)/\1 \2/'
}
# shows FILE DX DY TEST: the pixel at (DX, DY) from the page's corner, as
# "R G B" in $rgb, passes TEST.
shows() {
  local x y
  read -r x y <<< "$(page_corner "$1")"
  [[ $x =~ ^[0-9]+$ && $y =~ ^[0-9]+$ ]] || return 1
  rgb=$(pixel "$1" $((x + $2)) $((y + $3)))
  eval "$4"
}
