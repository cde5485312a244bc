# Frame times of the running editor drawing on a plain document of 1,000
# strokes under Xvfb, with the committed strokes kept in textures and drawn
# every frame as chunks (MORV_STROKE_TEXTURES=1 and 0), read from the frame
# times the editor writes (MORV_FRAME_TIMES) and the widget trace (to know
# when the document is open and the stroke committed).
#   bash scripts/measure_stroke_frames.sh build/release/morvantine build/release/send_close
# The reference is the same stroke drawn on an empty document ("empty").
# MORV_MEASURE_MODES picks the runs (default "empty 1 0"); "photos" draws on
# a project of ten 4096² photo-like raster layers instead (made with
# ImageMagick on first use), where the stroke textures must cost nothing;
# "photos:0" draws there with the textures off.
# Prints, per path: the frames while the stroke is drawn (count, mean,
# 95th percentile, longest, and the frames per second the mean allows) and
# the longest frame from the release on (the pen-up, and on a large page
# the frame that shows the stroke's composite made in the background).
# "startup" instead starts the editor and the minimal program of the same
# toolkit (bench/minimal_window.cpp, built with -DMORV_BENCH=ON; found beside
# the editor or named by MORV_MINIMAL_WINDOW) in turn, MORV_STARTUP_RUNS times
# (default 7), each editor on a first run's empty HOME, and prints each one's
# median time from its start to its first frame swapped and the processor
# time it took (its threads and the children it waited for, until it was
# ended just after that frame), their ratio and the load average at each
# start.
# "lut" loads a 256³ .cube table (about 250 MB, made on first use) through
# the LUT window's Import… and prints the frames from the click to the
# loaded table. "question" opens the photos project and saves it three
# times, each after a new stroke: twice with Save project (Ctrl+S, the
# first filling the encoded-pixel cache, the second the reference) and
# then through the unsaved-changes question's Save before a new document;
# it prints the frames of each from the input to the saved (or replaced)
# document. "open" drops the photos project on a fresh editor and prints the
# frames from the drop until the editor rests with the page drawn, split at
# the frame that installs the document (read from the frame file's job
# flag), their rate, and the processor time the drawing took (the interface
# thread and the GL driver's threads) beside the rest (the open's threads). "text:N" draws a
# stroke on a layer that holds one text of N characters (over a filled
# layer, so it goes through the compositor) and prints the pen-up frame and
# the frames of the two seconds after the stroke is committed. "small" does
# the same on a 1,024² page of a filled layer under three empty ones, drawing
# on the top one (the frame composes the stroke and writes its area alone).
# "vopen" drops a project of 1,200 strokes on a fresh editor, "vzoom" and
# "vturn" then zoom it one step (Ctrl+=) or turn it 15° (View menu); each
# prints the longest frames, the time until the editor's last frame and until
# the canvas was whole (its frames back to back ended), "vopen" also when the
# strokes were listed.
# "strokes3000", "stroke1M" and "layers20000" drop a project of 3,000
# strokes, of one stroke of a million points or of 20,000 small layers
# (tests/window/lib/heavy_project.py) on a fresh editor MORV_MEASURE_RUNS
# times (default 3) and print, with the load of each run: the open until the
# editor rests and its longest frame; then a zoom step and a turn by 15°
# (3,000 strokes) or twenty wheel steps down the layers list (20,000
# layers); the close at rest; a close while the open runs.
source "$(dirname "$0")/../tests/window/common.sh"
source "$(dirname "$0")/../tests/window/lib/menu_steps.sh"
under_xvfb "$@"
DROP=$(dirname "$SEND_CLOSE")/drop_files
# Where the large inputs are made, once: MORV_MEASURE_INPUTS keeps them
# between runs (they take minutes), the run's own folder otherwise.
MADE=${MORV_MEASURE_INPUTS:-$WORK}
mkdir -p "$MADE"
mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"

# strokes.json holds 1,000 strokes, strokes1200.json 1,200 (the open, zoom
# and turn of a vector project).
python3 - "$(dirname "$0")/../tests/window/drop_project.json" "$WORK" << 'PY'
import copy, json, random, sys
base = json.load(open(sys.argv[1]))
for count, name in ((1000, "strokes.json"), (1200, "strokes1200.json")):
    layer = copy.deepcopy(base["layers"][0])
    layer.update(id=1, name="strokes", fill=None, strokes=[], texts=[], images=[], raster_png="",
                 mask_png="", styles=[])
    rng = random.Random(7)
    for sid in range(1, count + 1):
        x, y = rng.uniform(0, 2000), rng.uniform(0, 1500)
        points = []
        for _ in range(40):
            points.append({"pos": [x, y], "width": 6.0})
            x, y = x + rng.uniform(-20, 20), y + rng.uniform(-20, 20)
        layer["strokes"].append({"id": sid, "points": points, "color": [sid % 256, 80, 160, 255],
                                 "base_width": 6.0, "tool": "Brush", "fill": False, "z": float(sid),
                                 "gradient": None, "anchors": None, "smooth": False})
    doc = copy.deepcopy(base)
    doc.update(size=[2000, 1500], layers=[layer], active_layer=0, next_layer_id=2,
               named_selections=[], guides=[], frames=[], active_frame=0)
    json.dump(doc, open(sys.argv[2] + "/" + name, "w"), separators=(",", ":"))
PY

# Ten 4096² layers of soft gradients under fine noise, as PNG in a project.
make_photos() {
  [[ -s $MADE/photos.json ]] && return
  local i pids=()
  for ((i = 1; i <= 10; i++)); do
    convert -size 4096x4096 "gradient:rgb($((20 * i)),60,90)-rgb(230,$((200 - 10 * i)),60)" \
      -attenuate 0.4 +noise Uniform -alpha set "PNG32:$MADE/photo$i.png" &
    pids+=($!)
  done
  # Not a bare wait: the editor runs in the background too.
  wait "${pids[@]}"
  python3 - "$(dirname "$0")/../tests/window/drop_project.json" "$MADE" << 'PY'
import base64, copy, json, sys
base, work = json.load(open(sys.argv[1])), sys.argv[2]
layers = []
for i in range(1, 11):
    layer = copy.deepcopy(base["layers"][0])
    png = base64.b64encode(open("%s/photo%d.png" % (work, i), "rb").read()).decode()
    layer.update(id=i, name="Photo %d" % i, fill=None, strokes=[], texts=[], images=[],
                 raster_png=png, raster_origin=[0, 0], mask_png="", styles=[])
    layers.append(layer)
doc = copy.deepcopy(base)
doc.update(size=[4096, 4096], layers=layers, active_layer=9, next_layer_id=11,
           named_selections=[], guides=[], frames=[], active_frame=0)
json.dump(doc, open(work + "/photos.json", "w"), separators=(",", ":"))
PY
}

now_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }
# The editor's processor time so far, every thread, in clock ticks.
process_ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }

measure() {
  local mode=${1%:*} frames=$WORK/frames-${1/:/-}.txt strokes=1000 textures=${1#*:}
  rm -f "$frames"
  export MORV_FRAME_TIMES=$frames
  # "empty" and "photos" take the path the editor picks for the driver.
  [[ $textures == [01] ]] && export MORV_STROKE_TEXTURES=$textures
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  local cx=$((ox + (cx0 + cx1) / 2)) cy=$((oy + (cy0 + cy1) / 2))
  if [[ $mode == empty ]]; then
    strokes=0
  elif [[ $mode == photos ]]; then
    strokes=0
    make_photos
    "$DROP" "$WIN" "$cx" "$cy" "$MADE/photos.json" || fail "the editor did not take the drop"
    wait_for 'has "Layer 10 · 4096×4096"'
  else
    "$DROP" "$WIN" "$cx" "$cy" "$WORK/strokes.json" || fail "the editor did not take the drop"
  fi
  wait_for 'grep -q "Strokes : $strokes" "$TRACE"'
  wait_idle
  local x0=$((ox + cx0 + (cx1 - cx0) / 4)) x1=$((ox + cx0 + (cx1 - cx0) * 3 / 4))
  xdotool mousemove "$x0" "$cy"
  wait_idle
  xdotool mousedown 1
  local down up cpu0 cpu1
  cpu0=$(process_ticks)
  down=$(now_ns)
  for ((i = 1; i <= 90; i++)); do
    xdotool mousemove $((x0 + (x1 - x0) * i / 90)) $((cy + (i % 20) * 3))
    sleep 0.012
  done
  up=$(now_ns)
  cpu1=$(process_ticks)
  xdotool mouseup 1
  wait_for 'grep -q "Strokes : $((strokes + 1))" "$TRACE"'
  wait_idle
  sleep 0.5
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  python3 - "$frames" "$down" "$up" "$1" "$((cpu1 - cpu0))" "$(getconf CLK_TCK)" \
    "$(cut -d' ' -f1 /proc/loadavg)" << 'PY'
import sys
path, down, up, mode = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
cpu_ms = int(sys.argv[5]) * 1000 / int(sys.argv[6])
frames = [tuple(map(int, l.split()[:2])) for l in open(path) if l.strip()]
drawing = sorted((e - s) / 1e6 for s, e in frames if down <= s < up)
after = [(e - s) / 1e6 for s, e in frames if s >= up]
mean = sum(drawing) / len(drawing)
p95 = drawing[int(0.95 * (len(drawing) - 1))]
name = {"1": "texture", "0": "chunks", "photos:0": "photos (chunks)"}.get(mode, mode)
print("%-8s drawing: %d frames, mean %.1f ms, p95 %.1f ms, longest %.1f ms (%.0f fps); "
      "pen-up: longest frame %.1f ms; processor %.0f ms a frame; load %s"
      % (name, len(drawing), mean, p95, drawing[-1], 1000 / mean, max(after),
         cpu_ms / len(drawing), sys.argv[7]))
PY
  PID=
}

# Start to first frame in milliseconds, then the processor time (ms) the
# program and the children it waited for took until it was ended just after
# (read from the shell's own count of its ended children): both programs
# write the monotonic clock after their first swap into the file
# MORV_FIRST_FRAME_STAMP names.
children_cpu_ms() {
  python3 -c 'import re, sys
print(round(sum(float(m) * 60000 + float(s) * 1000 for m, s in re.findall(r"(\d+)m([\d.]+)s", open(sys.argv[1]).readlines()[-1]))))' "$1"
}
first_frame_ms() {
  local stamp=$WORK/stamp start
  rm -f "$stamp"
  rm -rf "$HOME" && mkdir -p "$HOME"
  start=$(now_ns)
  # In this shell, not a subshell: only it counts its own ended children.
  times > "$WORK/times-before"
  MORV_FIRST_FRAME_STAMP=$stamp "$@" > /dev/null 2>&1 &
  PID=$!
  # Looked at every 5 ms, so that little runs after the frame before the end.
  local end=$((SECONDS + 120))
  until [[ -s $stamp ]] || ! kill -0 "$PID" 2> /dev/null || ((SECONDS >= end)); do sleep 0.005; done
  kill -KILL "$PID" 2> /dev/null || true
  wait "$PID" 2> /dev/null || true
  times > "$WORK/times-after"
  PID=
  [[ -s $stamp ]] || fail "no first frame from $1"
  echo "$((($(head -1 "$stamp") - start) / 1000000))" \
    "$(($(children_cpu_ms "$WORK/times-after") - $(children_cpu_ms "$WORK/times-before")))"
}

measure_startup() {
  local minimal=${MORV_MINIMAL_WINDOW:-$(dirname "$BIN")/morv_minimal_window} i
  [[ -x $minimal ]] || fail "no minimal program at $minimal (configure with -DMORV_BENCH=ON)"
  local editor_runs=() minimal_runs=() loads=()
  for ((i = 0; i < ${MORV_STARTUP_RUNS:-7}; i++)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    minimal_runs+=("$(first_frame_ms "$minimal")")
    editor_runs+=("$(first_frame_ms "$BIN")")
  done
  python3 - "${editor_runs[*]}" "${minimal_runs[*]}" "${loads[*]}" << 'PY'
import statistics, sys
editor, minimal, loads = ([float(v) for v in a.split()] for a in sys.argv[1:4])
e, m = statistics.median(editor[0::2]), statistics.median(minimal[0::2])
ec, mc = (statistics.median(v[1::2]) for v in (editor, minimal))
print("startup  editor: median %.0f ms (%s), processor %.0f ms; minimal window: median %.0f ms "
      "(%s), processor %.0f ms; ratio %.2f; load %s"
      % (e, " ".join("%.0f" % v for v in editor[0::2]), ec, m,
         " ".join("%.0f" % v for v in minimal[0::2]), mc, e / m,
         " ".join("%.1f" % v for v in loads)))
PY
}

# frames_between NAME FROM TO: the frames that began between two monotonic
# times (ns), with the time between them, the three longest and the load now.
frames_between() {
  python3 - "$MORV_FRAME_TIMES" "$@" "$(cut -d' ' -f1 /proc/loadavg)" << 'PY'
import sys
path, name, start, end, load = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
frames = [tuple(map(int, l.split()[:2])) for l in open(path) if l.strip()]
inside = sorted((e - s) / 1e6 for s, e in frames if start <= s < end)
# The frame that was running when the input came counts too.
inside += [(e - s) / 1e6 for s, e in frames if s < start < e]
inside.sort()
p95 = inside[int(0.95 * (len(inside) - 1))] if inside else 0
print("%-9s %.0f ms: %d frames, p95 %.1f ms, longest %s ms; load %s"
      % (name, (end - start) / 1e6, len(inside), p95,
         " ".join("%.1f" % v for v in reversed(inside[-3:])), load))
PY
}

# A 256³ table with every sample written in two decimals.
make_cube() {
  [[ -s $MADE/big.cube ]] && return
  python3 - "$MADE/big.cube" << 'PY'
import sys
values = ["%.2f" % (i / 255) for i in range(256)]
with open(sys.argv[1], "w") as out:
    out.write("LUT_3D_SIZE 256\n")
    for b in values:
        for g in values:
            rest = " %s %s\n" % (g, b)
            out.write("".join(r + rest for r in values))
PY
}

measure_lut() {
  make_cube
  install_stub_zenity
  answer "$MADE/big.cube"
  export MORV_FRAME_TIMES=$WORK/frames-lut.txt
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  click "LUT"
  point_at "Import…"
  local start end
  start=$(now_ns)
  firm_click
  poll 600 'status_has "LUT loaded"' || fail "the table did not load"
  end=$(now_ns)
  wait_idle
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  PID=
  frames_between "lut" "$start" "$end"
}

measure_question() {
  make_photos
  install_stub_zenity
  answer "$WORK/first.json" "$WORK/reference.json" "$WORK/question.json"
  export MORV_FRAME_TIMES=$WORK/frames-question.txt MORV_STROKE_TEXTURES=1
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  local x=$((ox + cx0 + (cx1 - cx0) / 3)) y=$((oy + cy0 + (cy1 - cy0) / 2)) n start end
  "$DROP" "$WIN" "$x" "$y" "$MADE/photos.json" || fail "the editor did not take the drop"
  poll 600 'has "Layer 10 · 4096×4096"' || fail "the photos did not open"
  wait_idle
  for n in 1 2; do
    drag "$x" "$y" $((x + 160)) $((y + 40))
    poll 60 "grep -q 'Strokes : $n' '$TRACE'" || fail "no stroke $n"
    wait_idle
    start=$(now_ns)
    xdotool key ctrl+s
    poll 600 "status_has 'Project saved' && status_has '$( ((n == 1)) && echo first || echo reference).json'" ||
      fail "save $n did not end"
    end=$(now_ns)
    frames_between "$( ((n == 1)) && echo "save 1" || echo "save 2")" "$start" "$end"
    wait_idle
  done
  drag "$x" "$y" $((x + 160)) $((y + 60))
  poll 60 "grep -q 'Strokes : 3' '$TRACE'" || fail "no stroke 3"
  wait_idle
  xdotool key ctrl+n
  wait_for 'has "The document has unsaved changes."'
  point_at "Save" "##unsaved"
  start=$(now_ns)
  firm_click
  poll 600 '! has "Layer 10 · 4096×4096"' || fail "the document was not replaced"
  end=$(now_ns)
  [[ -s $WORK/question.json ]] || fail "the question's save wrote nothing"
  frames_between "question" "$start" "$end"
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  PID=
}

# Processor ticks of the editor's threads: "DRAW OTHER", where DRAW is the
# interface thread's and the software GL driver's, OTHER every other thread's.
thread_ticks() {
  local task comm draw=0 other=0
  for task in /proc/"$PID"/task/*; do
    read -r comm 2> /dev/null < "$task/comm" || continue
    read_ticks "$PID/task/${task##*/}" || continue
    if [[ ${task##*/} == "$PID" || $comm == llvmpipe-* ]]; then
      draw=$((draw + TICKS))
    else
      other=$((other + TICKS))
    fi
  done
  echo "$draw $other"
}

measure_open() {
  make_photos
  export MORV_FRAME_TIMES=$WORK/frames-open.txt
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  wait_idle
  local x=$((ox + (cx0 + cx1) / 2)) y=$((oy + (cy0 + cy1) / 2)) start end before after
  before=$(thread_ticks)
  start=$(now_ns)
  "$DROP" "$WIN" "$x" "$y" "$MADE/photos.json" || fail "the editor did not take the drop"
  poll 600 'has "Layer 10 · 4096×4096"' || fail "the photos did not open"
  # The canvas writes the page into its texture over the next frames; then
  # the editor waits, and its frame file holds every frame of the open.
  poll 600 editor_idle || fail "the editor never settled"
  end=$(now_ns)
  after=$(thread_ticks)
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  PID=
  # The open ends with the end of the last frame drawn.
  end=$(tail -1 "$MORV_FRAME_TIMES" | cut -d' ' -f2)
  frames_between "open" "$start" "$end"
  python3 - "$before" "$after" "$start" "$(getconf CLK_TCK)" "$MORV_FRAME_TIMES" << 'PY'
import sys
before, after = (tuple(map(int, a.split())) for a in sys.argv[1:3])
start, tck = int(sys.argv[3]), int(sys.argv[4])
# Each frame with whether the job still ran after it (the file's third
# field): the job ends in the first frame past the drop that ran without it
# after one that ran with it (that frame installs the document); the
# install ends with the last frame drawn, the page's last band written.
frames = [tuple(map(int, l.split())) for l in open(sys.argv[5]) if l.strip()]
frames = [f for f in frames if f[1] > start]
first = next((i for i, f in enumerate(frames) if f[2] == 1), None)
if first is None:
    sys.exit("no frame ran the open job")
ended = next((i for i in range(first, len(frames)) if frames[i][2] == 0), None)
if ended is None:
    sys.exit("the open job never ended")
installed, last = frames[ended][0], frames[-1][1]
for name, t0, t1, part in (("job", start, installed, frames[:ended]),
                           ("install", installed, last, frames[ended:])):
    took = [(e - s) / 1e6 for s, e, _ in part]
    print("  %-7s %5.0f ms: %d frames (%.1f a second), longest %s ms"
          % (name, (t1 - t0) / 1e6, len(took), len(took) / max((t1 - t0) / 1e9, 1e-9),
             " ".join("%.1f" % v for v in sorted(took)[-3:][::-1])))
print("  processor over the open: drawing %.2f s, the rest %.2f s"
      % ((after[0] - before[0]) / tck, (after[1] - before[1]) / tck))
PY
}

# A project whose top layer holds one text of $1 characters in rows of 100.
make_text_project() {
  python3 - "$(dirname "$0")/../tests/window/drop_project.json" "$1" "$2" << 'PY'
import copy, json, sys
base, chars, out = json.load(open(sys.argv[1])), int(sys.argv[2]), sys.argv[3]
row = "".join(chr(ord("a") + (i * 7) % 26) for i in range(99)) + "\n"
text = (row * (chars // len(row) + 1))[:chars]
doc = copy.deepcopy(base)
doc["layers"][1]["texts"] = [{"id": 9, "pos": [40.0, 60.0], "text": text, "size": 14.0,
                              "color": [20, 20, 30, 255], "z": 1.0}]
doc.update(size=[2000, 1500], active_layer=1, next_z=2.0)
json.dump(doc, open(out, "w"), separators=(",", ":"))
PY
}

# stroke_with_frames N X0 X1 Y: draws stroke N from X0 to X1 and prints its
# frames: while drawn, from the release to the commit, and the two seconds
# after.
stroke_with_frames() {
  local n=$1 x0=$2 x1=$3 y=$4 down up committed i
  xdotool mousemove "$x0" "$y"
  wait_idle
  xdotool mousedown 1
  down=$(now_ns)
  for ((i = 1; i <= 90; i++)); do
    xdotool mousemove $((x0 + (x1 - x0) * i / 90)) $((y + (i % 20) * 3))
    sleep 0.012
  done
  up=$(now_ns)
  xdotool mouseup 1
  poll 600 "grep -q 'Strokes : $n' '$TRACE'" || fail "stroke $n was not committed"
  committed=$(now_ns)
  sleep 2
  python3 - "$MORV_FRAME_TIMES" "$down" "$up" "$committed" "$n" "$(cut -d' ' -f1 /proc/loadavg)" << 'PY'
import sys
path, down, up, committed, n, load = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
frames = [tuple(map(int, l.split()[:2])) for l in open(path) if l.strip()]
drawing = sorted((e - s) / 1e6 for s, e in frames if down <= s < up)
pen_up = max([(e - s) / 1e6 for s, e in frames if up <= s < committed or s < up < e] or [0])
after = sorted((e - s) / 1e6 for s, e in frames if committed <= s < committed + 2e9)
print("  stroke %d: drawing %d frames, longest %.1f ms; pen-up %.0f ms to the commit, longest "
      "frame %.1f ms; 2 s after: %d frames, longest %.1f ms; load %s"
      % (n, len(drawing), max(drawing or [0]), (committed - up) / 1e6, pen_up, len(after),
         max(after or [0]), load))
PY
}

# Two strokes: the first after opening (whose composite was made by the open
# job's own text engine), the second with the editor's layouts kept.
measure_text() {
  make_text_project "$1" "$WORK/text-$1.json"
  two_strokes_after_open "text $1" "$WORK/text-$1.json" "Layer 2 · 2000×1500"
}

# The editor started, FILE dropped on it and opened (its layer row LABEL
# listed), then two strokes drawn across the canvas's middle, one below
# the other, with their frames printed under NAME.
two_strokes_after_open() {
  export MORV_FRAME_TIMES=$WORK/frames-${1// /-}.txt MORV_STROKE_TEXTURES=1
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  local cy=$((oy + (cy0 + cy1) / 2)) x0=$((ox + cx0 + (cx1 - cx0) / 4))
  local x1=$((ox + cx0 + (cx1 - cx0) * 3 / 4))
  "$DROP" "$WIN" "$x0" "$cy" "$2" || fail "the editor did not take the drop"
  poll 600 "has \"$3\"" || fail "$2 did not open"
  wait_quiet
  echo "$1:"
  stroke_with_frames 1 "$x0" "$x1" "$cy"
  stroke_with_frames 2 "$x0" "$x1" $((cy + 80))
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  PID=
}

# A 1,024² page of four layers (the filled one and three empty, the top one
# active): small enough for the frame to compose the stroke itself.
make_small_project() {
  python3 - "$(dirname "$0")/../tests/window/drop_project.json" "$1" << 'PY'
import copy, json, sys
base, out = json.load(open(sys.argv[1])), sys.argv[2]
doc = copy.deepcopy(base)
fill, empty = doc["layers"][0], doc["layers"][1]
layers = [fill] + [dict(copy.deepcopy(empty), id=i, name="Layer %d" % i) for i in (2, 3, 4)]
doc.update(size=[1024, 1024], layers=layers, active_layer=3, next_layer_id=5)
json.dump(doc, open(out, "w"), separators=(",", ":"))
PY
}

measure_small() {
  make_small_project "$WORK/small.json"
  two_strokes_after_open "small" "$WORK/small.json" "Layer 4 · 1024×1024"
}

# The frames from START (ns) to the editor's last frame once it rests: how
# many, the longest (and when the longest began), and the time from START to
# that frame's end (the view whole); with the load now.
frames_to_rest() {
  python3 - "$MORV_FRAME_TIMES" "$@" "$(cut -d' ' -f1 /proc/loadavg)" << 'PY'
import sys
path, name, start, load = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rows = [l.split() for l in open(path) if l.strip()]
frames = [(int(r[0]), int(r[1])) for r in rows]
inside = [(s, e) for s, e in frames if e > start]
times = sorted((e - s) / 1e6 for s, e in inside)
s0, e0 = max(inside, key=lambda f: f[1] - f[0])
# An opened canvas is whole at the end of the frames drawn back to back once
# the open's job has ended: a redraw in batches asks for each next frame at
# once; a frame after a pause is something else (a layer's thumbnail).
canvas = ""
after_job = [i for i, r in enumerate(rows) if frames[i][1] > start and r[2:3] == ["1"]]
if after_job and after_job[-1] + 1 < len(frames):
    i = after_job[-1] + 1
    while i + 1 < len(frames) and frames[i + 1][0] - frames[i][1] < 25_000_000:
        i += 1
    canvas = " (the canvas after %.0f ms)" % ((frames[i][1] - start) / 1e6)
print("%-7s whole after %.0f ms%s: %d frames, longest %s ms (the first from %.0f ms); load %s"
      % (name, (max(e for _, e in inside) - start) / 1e6, canvas, len(inside),
         " ".join("%.1f" % v for v in reversed(times[-3:])), (s0 - start) / 1e6, load))
PY
}

# The 1,200-stroke project dropped on a fresh editor ("vopen"), then, on
# it, one zoom step (Ctrl+=, "vzoom") or one turn of the view by 15°
# through the View menu ("vturn").
measure_vector() {
  export MORV_FRAME_TIMES=$WORK/frames-$1.txt
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  local x=$((ox + (cx0 + cx1) / 2)) y=$((oy + (cy0 + cy1) / 2)) start dropped listed
  start=$(now_ns)
  # The listing timed on the shell's clock: an interpreter started after
  # the poll would add its own start.
  now_us
  dropped=$NOW_US
  "$DROP" "$WIN" "$x" "$y" "$WORK/strokes1200.json" || fail "the editor did not take the drop"
  poll 600 'grep -q "Strokes : 1200" "$TRACE"' || fail "the strokes did not open"
  now_us
  listed=$NOW_US
  wait_idle
  if [[ $1 == vopen ]]; then
    echo "vopen   listed after $(((listed - dropped) / 1000)) ms"
    frames_to_rest "vopen" "$start"
  else
    if [[ $1 == vturn ]]; then
      click "View" "##morv_top"
      point_at "⟳ 15°" "##Menu_"
    fi
    start=$(now_ns)
    if [[ $1 == vturn ]]; then firm_click; else xdotool key ctrl+equal; fi
    wait_idle
    frames_to_rest "$1" "$start"
  fi
  kill -KILL "$PID"
  wait "$PID" 2> /dev/null || true
  PID=
}


# heavy_figure NAME VALUE: one figure of this run, with the load now.
heavy_figure() { echo "$1 $2 $(cut -d' ' -f1 /proc/loadavg)" >> "$WORK/heavy-figures.txt"; }

# close_timed NAME: asks the window to close and records the milliseconds
# until the editor (this shell's child) ended; a minute at most. Read from
# the shell's own clock: a loaded machine takes a second or more to start
# the interpreter now_ns runs, which would count as the editor's.
close_timed() {
  local start watchdog
  now_us
  start=$NOW_US
  "$SEND_CLOSE" "$WIN"
  { sleep 60; kill -KILL "$PID" 2> /dev/null; } &
  watchdog=$!
  wait "$PID" 2> /dev/null || true
  now_us
  heavy_figure "$1" $(((NOW_US - start) / 1000))
  kill "$watchdog" 2> /dev/null || true
  wait "$watchdog" 2> /dev/null || true
  PID=
}

# longest_frame_since START: the longest frame (ms) that ended after START.
longest_frame_since() {
  python3 -c 'import sys
start = int(sys.argv[2])
print("%.1f" % max([(int(e) - int(s)) / 1e6 for s, e, *_ in (l.split() for l in open(sys.argv[1])
                                                                 if l.strip()) if int(e) > start] or [0]))' \
    "$MORV_FRAME_TIMES" "$1"
}

# at_rest FIGURE START: once the editor rests, the milliseconds from START
# (monotonic nanoseconds) to its last frame and the longest frame since.
at_rest() {
  poll 600 editor_idle || fail "the editor never settled for $1"
  heavy_figure "$1_ms" $((($(tail -1 "$MORV_FRAME_TIMES" | cut -d' ' -f2) - $2) / 1000000))
  heavy_figure "$1_longest_frame_ms" "$(longest_frame_since "$2")"
}

# One run of a heavy case: NAME FILE ROW, ROW the active layer's line the
# status line shows once the project is open (its layer count and page).
heavy_run() {
  local name=$1 file=$2 row=$3 start x y
  export MORV_FRAME_TIMES=$WORK/frames-$name.txt
  rm -f "$MORV_FRAME_TIMES"
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  read_canvas
  x=$((ox + (cx0 + cx1) / 2)) y=$((oy + (cy0 + cy1) / 2))
  wait_idle
  start=$(now_ns)
  "$DROP" "$WIN" "$x" "$y" "$file" || fail "the editor did not take the drop"
  poll 600 "has \"$row\"" || fail "$name did not open"
  at_rest "$name.open" "$start"
  start=$(now_ns)
  case $name in
    layers20000)
      local px py
      read -r px py _ <<< "$(traced layers_scroll | tr ',' ' ')"
      xdotool mousemove "$(window_x "${px%.*}" 40)" "$(window_y "${py%.*}" 60)"
      for ((i = 0; i < 20; i++)); do xdotool click 5; done
      ;;
    strokes3000) xdotool key ctrl+equal ;;
  esac
  [[ $name == stroke1M ]] || at_rest "$name.step" "$start"
  if [[ $name == strokes3000 ]]; then
    # Then a turn of the view by 15° through the View menu.
    click "View" "##morv_top"
    point_at "⟳ 15°" "##Menu_"
    start=$(now_ns)
    firm_click
    at_rest "$name.turn" "$start"
  fi
  close_timed "$name.close_at_rest_ms"
  # Closed again, this time while the open runs.
  start_traced_editor
  wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]]'
  "$DROP" "$WIN" "$x" "$y" "$file" || fail "the editor did not take the drop"
  # An open that ends before its progress is seen leaves no figure.
  local opening="awk -F'\t' '\$1 == \"##morv_bottom\" && index(\$2, \"Open… · \") == 1 { f = 1 } END { exit !f }' \"\$TRACE\""
  poll 600 "$opening || has \"$row\"" || fail "the open of $name showed no progress"
  if eval "$opening"; then
    close_timed "$name.close_during_open_ms"
  else
    echo "$name: opened before its progress was seen; no close during the open" >&2
    kill -KILL "$PID"
    wait "$PID" 2> /dev/null || true
    PID=
  fi
}

window_x() { echo $(($(window_origin | cut -d' ' -f1) + $1 + $2)); }
window_y() { echo $(($(window_origin | cut -d' ' -f2) + $1 + $2)); }

measure_heavy() {
  local kind count row file
  case $1 in
    layers20000) kind=layers count=20000 row="Layer 20000 · 2000×1500" ;;
    strokes3000) kind=strokes count=3000 row="Layer 1 · 2000×1500" ;;
    stroke1M) kind=stroke count=1000000 row="Layer 1 · 2000×1500" ;;
  esac
  file=$MADE/$1.json
  [[ -s $file ]] || python3 "$(dirname "$0")/../tests/window/lib/heavy_project.py" "$kind" "$count" "$file"
  rm -f "$WORK/heavy-figures.txt"
  for ((run = 0; run < ${MORV_MEASURE_RUNS:-3}; run++)); do heavy_run "$1" "$file" "$row"; done
  python3 - "$WORK/heavy-figures.txt" << 'PY'
import collections, statistics, sys
figures = collections.OrderedDict()
for line in open(sys.argv[1]):
    name, value, load = line.split()
    figures.setdefault(name, []).append((float(value), load))
for name, runs in figures.items():
    values = sorted(v for v, _ in runs)
    print("%-36s min %8.1f  median %8.1f  max %8.1f  (load %s)"
          % (name, values[0], statistics.median(values), values[-1],
             " ".join("%.0f=%s" % run for run in runs)))
PY
}

for mode in ${MORV_MEASURE_MODES:-empty 1 0}; do
  # A mode that forces the strokes' path forces it for itself only.
  unset MORV_STROKE_TEXTURES
  case $mode in
    startup) measure_startup ;;
    lut) measure_lut ;;
    question) measure_question ;;
    open) measure_open ;;
    text:*) measure_text "${mode#text:}" ;;
    small) measure_small ;;
    vopen | vzoom | vturn) measure_vector "$mode" ;;
    layers20000 | strokes3000 | stroke1M) measure_heavy "$mode" ;;
    *) measure "$mode" ;;
  esac
done
