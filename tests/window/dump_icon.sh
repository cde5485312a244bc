# The icon switch through the real binary, checked by an independent decoder.
source "$(dirname "$0")/common.sh"
cd "$WORK"
out=$("$BIN" --dump-icon out.png)
[[ "$out" == "Icône écrite : out.png (1024px)" ]] || fail "stdout: $out"
[[ "$(identify -format '%w %h %m' out.png)" == "1024 1024 PNG" ]] || fail "identify out.png"
"$BIN" --dump-icon small.png +64 > /dev/null
[[ "$(identify -format '%w %h' small.png)" == "64 64" ]] || fail "+64"
# At 256 the tile corner is transparent and the top middle is the tile colour.
"$BIN" --dump-icon probe.png 256 > /dev/null
[[ "$(convert probe.png -format '%[pixel:p{5,5}]' info:)" == "srgba(0,0,0,0)" ]] || fail "corner"
[[ "$(convert probe.png -format '%[pixel:p{128,20}]' info:)" == "srgba(250,250,252,1)" ]] || fail "tile"
"$BIN" --dump-icon out.jpeg 32 > /dev/null
[[ "$(head -c 3 out.jpeg | od -An -tx1 | tr -d ' ')" == "ffd8ff" ]] || fail "jpeg magic"
for bad in out out.xyz; do
  status=0
  "$BIN" --dump-icon "$bad" > stdout 2> stderr || status=$?
  [[ $status -eq 101 ]] || fail "$bad: status $status"
  [[ ! -s stdout ]] || fail "$bad: stdout not empty"
  grep -q '^écriture PNG: ' stderr || fail "$bad: stderr $(cat stderr)"
done
echo "dump icon ok"
