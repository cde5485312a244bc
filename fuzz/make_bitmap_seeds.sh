#!/usr/bin/env bash
# Writes the seeds of the clipboard bitmap reader: hand-built bitmaps of every
# header size and pixel layout it accepts, padded to its 124-byte minimum.
set -euo pipefail
out=${1:?seed folder}
mkdir -p "$out"

le() { # value bytes: little-endian bytes as printf escapes
  local v=$1 n=$2 i
  for ((i = 0; i < n; i++)); do printf '\\x%02x' $(((v >> (8 * i)) & 255)); done
}
zeros() { head -c "$1" /dev/zero; }
# header size, width, height, bits, compression, colours used
header() {
  local size=$1 w=$2 h=$3 bits=$4 comp=$5 used=$6
  if ((size == 12)); then
    printf "$(le 12 4)$(le "$w" 2)$(le "$h" 2)$(le 1 2)$(le "$bits" 2)"
    return
  fi
  printf "$(le "$size" 4)$(le "$w" 4)$(le "$h" 4)$(le 1 2)$(le "$bits" 2)$(le "$comp" 4)"
  zeros 12
  printf "$(le "$used" 4)"
  zeros $((size - 36))
}
palette() { # entries, bytes per entry
  local i
  for ((i = 0; i < $1; i++)); do
    printf "$(le $((i * 37 & 255)) 1)$(le $((255 - i)) 1)$(le $((i * 11 & 255)) 1)"
    if (($2 == 4)); then printf '\x00'; fi
  done
}
seed() { # name: stdin, padded to 124 bytes
  local file="$out/$1" n
  cat > "$file"
  n=$(stat -c %s "$file")
  if ((n < 124)); then zeros $((124 - n)) >> "$file"; fi
}

{ header 40 2 2 24 0 0; printf '\x01\x02\x03\x04\x05\x06\x00\x00\x07\x08\x09\x0a\x0b\x0c\x00\x00'; } | seed rgb24.dib
{ header 12 2 1 8 0 0; palette 256 3; printf '\x05\x09\x00\x00'; } | seed core8.dib
{ header 40 4 2 4 2 16; palette 16 4; printf '\x03\x12\x00\x00\x00\x03\x31\x20\x00\x01'; } | seed rle4.dib
{ header 40 4 3 8 1 4; palette 4 4; printf '\x02\x01\x00\x00\x00\x03\x01\x02\x03\x00\x00\x00\x00\x02\x01\x00\x01\x03\x00\x01'; } | seed rle8.dib
{ header 40 4 1 1 0 2; palette 2 4; printf '\xa0\x00\x00\x00'; } | seed pal1.dib
{ header 56 2 -1 16 3 0; } | head -c 40 | cat - <(printf "$(le 0xf800 4)$(le 0x07e0 4)$(le 0x001f 4)$(le 0 4)\x1f\xf8\xe0\x07") | seed fields16.dib
{ header 124 2 2 32 0 0; } | head -c 52 | cat - <(printf "$(le 0xff000000 4)") <(zeros 68) <(printf '\x10\x20\x30\x80\x10\x20\x30\x00\x01\x02\x03\xff\x04\x05\x06\x40') | seed v5alpha.dib
