# The editor under a 3 GB address-space cap (ulimit -v) takes dropped
# projects that used to end it: one refused by the memory budget (eight
# drawn 8000² layers) leaves the stroke drawn before it on the canvas, as
# does one of twenty thousand small layer pictures; eight
# empty 8000² layers (one at 50 %) open in one composite's memory; a stroke
# of a million points opens and is drawn. The editor then still draws and
# closes cleanly. Each drop on unsaved work is answered "Don't save". The
# budget is half of what the machine, its container or the cap allows, so
# the refusal's figures are read, not fixed. The projects are made here. With
# MORV_SCREENSHOT_DIR set the screenshots are kept there.
source "$(dirname "$0")/common.sh"
# AddressSanitizer reserves far more address space than the cap: the
# sanitizer build cannot start under it, so the script has nothing to check.
if nm -D --undefined-only "$1" 2> /dev/null | grep '__asan_init' > /dev/null; then
  echo "memory cap skipped: AddressSanitizer cannot run under an address-space cap"
  exit 77
fi
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files

mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"

python3 - "$(dirname "$0")/drop_project.json" "$WORK" << 'PY'
import base64, copy, json, struct, sys, zlib
template, work = sys.argv[1], sys.argv[2]
base = json.load(open(template))
blank = copy.deepcopy(base["layers"][0])
blank.update(fill=None, strokes=[], texts=[], images=[], raster_png="", mask_png="", styles=[])

def project(size, layers):
    doc = copy.deepcopy(base)
    for i, layer in enumerate(layers):
        layer["id"] = i + 1
        layer["name"] = "L%d" % (i + 1)
    doc.update(size=list(size), layers=layers, active_layer=0, next_layer_id=len(layers) + 1,
               named_selections=[], guides=[], frames=[], active_frame=0)
    return doc

def stroke(sid, points, color, width):
    return {"id": sid, "points": [{"pos": p, "width": width} for p in points], "color": color,
            "base_width": width, "tool": "Brush", "fill": False, "z": float(sid),
            "gradient": None, "anchors": None, "smooth": False}

empty = [copy.deepcopy(blank) for _ in range(8)]
empty[3]["opacity"] = 0.5
drawn = [copy.deepcopy(blank) for _ in range(8)]
for i, layer in enumerate(drawn):
    layer["strokes"] = [stroke(100 + i, [[10.0, 10.0], [900.0, 700.0]], [200, 40, 40, 255], 4.0)]
# A zigzag of a million points 1.5 px apart, rows 2 px apart: a blue block.
points = [[50.0 + (i % 1200) * 1.5, 50.0 + (i // 1200) * 2.0] for i in range(1000000)]
long = copy.deepcopy(blank)
long["strokes"] = [stroke(7, points, [20, 30, 200, 255], 3.0)]
# Twenty thousand layers of a 16² picture each, spread over the page.
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
pixels = b"".join(b"\0" + bytes([y * 16, 90, 160, 255]) * 16 for y in range(16))
png = base64.b64encode(b"\x89PNG\r\n\x1a\n" +
                       chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)) +
                       chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b"")).decode()
pictures = [copy.deepcopy(blank) for _ in range(20000)]
for i, layer in enumerate(pictures):
    layer.update(raster_png=png, raster_origin=[16 * (i % 500), 16 * (i // 500)])
for name, doc in (("drawn.json", project((8000, 8000), drawn)),
                  ("pictures.json", project((8000, 8000), pictures)),
                  ("empty.json", project((8000, 8000), empty)),
                  ("stroke.json", project((2000, 2000), [long]))):
    with open("%s/%s" % (work, name), "w") as out:
        json.dump(doc, out, separators=(",", ":"))
PY

TRACE=$WORK/trace.txt
SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
mkdir -p "$SHOTS"
# In place of the subshell, so that $! is the editor itself.
(
  ulimit -v $((3 << 20))
  MORV_UI_TRACE=$TRACE run_editor > "$WORK/out.log" 2> "$WORK/err.log"
) &
PID=$!
WIN=$(wait_window "$PID") || { cat "$WORK/err.log" >&2; fail "the editor did not start under the cap"; }
# The C allocator's per-thread arenas once reserved over a gigabyte of the
# cap at start, and the editor then ended on an allocation under load.
vm_size=$(awk '/^VmSize:/ { print int($2 / 1024) }' "/proc/$PID/status")
((vm_size < 1024)) || fail "the editor reserves $vm_size MB of its 3 GB cap at start"
# Reading and drawing a million points takes a while on a loaded machine:
# minutes when it is starved, so the bound is in seconds, not in tries (each
# try's own checks slow down with the machine). An editor that ended fails
# at once.
wait_long() {
  WAITING=$1
  poll 600 'alive "waiting for: $WAITING"; eval "$WAITING"' || fail "timed out waiting for: $1"
}
# The unsaved-changes question answered "Don't save", once its window has
# stopped moving; then it is gone.
dont_save() { answer_unsaved "Don't save"; }
alive() { kill -0 "$PID" 2> /dev/null || { cat "$WORK/err.log" >&2; fail "the editor ended $1"; }; }

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && grep -q "Strokes : 0" "$TRACE"'
read_canvas
X0=$((ox + cx0 + (cx1 - cx0) / 3))
Y0=$((oy + cy0 + (cy1 - cy0) / 2))
X1=$((ox + cx0 + (cx1 - cx0) * 2 / 3))
CX=$((ox + (cx0 + cx1) / 2))
CY=$((oy + (cy0 + cy1) / 2))
INK="20 20 30"
draw_across() {
  xdotool mousemove "$X0" "$1"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for ((i = 1; i <= 12; i++)); do
    xdotool mousemove $((X0 + (X1 - X0) * i / 12)) "$1"
    sleep 0.05
  done
  xdotool mouseup 1
}

draw_across "$Y0"
wait_for 'grep -q "Strokes : 1" "$TRACE"'
shot 1-stroke.png
expect_colour "$SHOTS/1-stroke.png" "$CX" "$Y0" "$INK" "the stroke before the drops"

"$DROP" "$WIN" "$CX" "$CY" "$WORK/drawn.json" || fail "the editor did not take the drop"
dont_save
REFUSAL='Couldn.t open the project : .*\(([0-9]+) MB needed, ([0-9]+) MB available\)'
# Read whole: the bar cuts a long message at its end.
wait_for 'status_whole_has "MB available)" && grep -Eq "$REFUSAL" "$TRACE"'
[[ $(grep -Eo "$REFUSAL" "$TRACE" | head -1) =~ \(([0-9]+)\ MB\ needed,\ ([0-9]+)\ MB ]] ||
  fail "no figures in the refusal"
# Eight 8000² layers of 4 bytes a pixel alone pass 1.9 GB; the cap leaves at most half of 3 GB.
needed=${BASH_REMATCH[1]} available=${BASH_REMATCH[2]}
((needed >= 1953 && available <= 1536 && needed > available)) ||
  fail "refused with $needed MB needed, $available MB available"
alive "after the refused project"
shot 2-refused.png
expect_colour "$SHOTS/2-refused.png" "$CX" "$Y0" "$INK" "the stroke after the refused drop"
grep -q "Strokes : 1" "$TRACE" || fail "the stroke is gone after the refused drop"

# Each 16² picture fills a 256² tile once decoded: 5 GB, refused from the
# pictures' headers before any is decoded, never the end of the editor.
"$DROP" "$WIN" "$CX" "$CY" "$WORK/pictures.json" || fail "the editor did not take the drop"
dont_save
# The bar shows the figure needed before it cuts the message.
wait_for 'grep -Eq "memory \((5[0-9]{3}|[6-9][0-9]{3}|[0-9]{5,}) MB" "$TRACE"'
alive "after twenty thousand layer pictures"
grep -q "Strokes : 1" "$TRACE" || fail "the stroke is gone after the refused layers"

"$DROP" "$WIN" "$CX" "$CY" "$WORK/empty.json" || fail "the editor did not take the drop"
# The refusal left the stroke unsaved.
dont_save
wait_for 'grep -q "Project opened." "$TRACE" && grep -q "L8" "$TRACE" && grep -q "Strokes : 0" "$TRACE"'
alive "after eight empty 8000² layers"
shot 3-empty-layers.png

"$DROP" "$WIN" "$CX" "$CY" "$WORK/stroke.json" || fail "the editor did not take the drop"
wait_long 'grep -q "Strokes : 1" "$TRACE" && ! grep -q "L8" "$TRACE"'
alive "after a million-point stroke"
# The page's middle lies inside the stroke's blue block, once drawn.
BLUE="20 30 200"
wait_long 'import -window root "$SHOTS/4-long-stroke.png" && near "$SHOTS/4-long-stroke.png" "$CX" "$CY" $BLUE'

"$SEND_CLOSE" "$WIN"
status=0
timeout 180 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
echo "memory cap ok"
