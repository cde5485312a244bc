#!/usr/bin/env bash
# Writes the fuzz seeds: small pictures in every readable format and flavour,
# written by ImageMagick, each behind the byte that selects its decoder
# (0 PNG, 1 JPEG, 2 GIF, 3 WebP, 4 TIFF, 5 BMP). With a second folder, the
# same pictures as the stored-pixels target reads them: as a layer raster at
# an origin, as an image item, and one as the base64 text itself.
set -euo pipefail
out=${1:?seed folder}
pixels_out=${2:-}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 12x9 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel "$work/src.png"
convert -size 12x9 plasma:fractal -seed 1 "$work/opaque.png" 2>/dev/null ||
  convert -size 12x9 gradient:green-yellow "$work/opaque.png"

seed() { # format-byte name convert-arguments...
  local byte=$1 name=$2
  shift 2
  convert "$@" "$work/$name"
  { printf "\\x$(printf %02x "$byte")"; cat "$work/$name"; } > "$out/$name"
}

seed 0 rgba.png "$work/src.png"
seed 0 grey.png "$work/src.png" -colorspace Gray
seed 0 deep.png "$work/src.png" -depth 16
seed 0 palette.png "$work/src.png" -colors 8
seed 0 interlaced.png "$work/src.png" -interlace PNG
seed 1 base.jpg "$work/opaque.png"
seed 1 progressive.jpg "$work/opaque.png" -interlace Plane
seed 1 grey.jpg "$work/opaque.png" -colorspace Gray
seed 1 cmyk.jpg "$work/opaque.png" -colorspace CMYK
seed 2 still.gif "$work/src.png" -colors 16
seed 2 interlaced.gif "$work/src.png" -interlace GIF
seed 2 anim.gif -delay 10 "$work/src.png" "$work/opaque.png"
seed 3 lossless.webp "$work/src.png" -define webp:lossless=true
seed 3 lossy.webp "$work/opaque.png" -quality 50
seed 4 lzw.tif "$work/src.png" -compress LZW
seed 4 tiled.tif "$work/src.png" -define tiff:tile-geometry=16x16
seed 4 deep.tif "$work/src.png" -depth 16
seed 4 associated.tif "$work/src.png" -define tiff:alpha=associated
seed 5 rgb.bmp "$work/opaque.png" -type TrueColor
seed 5 palette.bmp "$work/opaque.png" -colors 16 -type Palette -compress None
seed 5 rgba.bmp "$work/src.png" -type TrueColorAlpha

if [ -n "$pixels_out" ]; then
  mkdir -p "$pixels_out"
  origin='\x40\x00\x00\x00\xf0\xff\xff\xff'  # (64, -16)
  for f in "$work"/*.*; do
    name=$(basename "$f")
    case "$name" in src.png | opaque.png) continue ;; esac
    { printf '\x01'; printf "$origin"; cat "$f"; } > "$pixels_out/raster-$name"
    { printf '\x03'; cat "$f"; } > "$pixels_out/item-$name"
  done
  { printf '\x00'; printf "$origin"; base64 -w0 "$work/rgba.png"; } > "$pixels_out/text-rgba.png"
fi
