# Shared by the window tests: a temporary HOME and helpers to wait for things.
set -euo pipefail
BIN=$1
SEND_CLOSE=$2
WORK=$(mktemp -d)
export HOME=$WORK/home
# The per-user folders then follow HOME, never the tester's own.
unset XDG_CONFIG_HOME XDG_STATE_HOME
mkdir -p "$HOME"
# No session bus: without an address, the bus library SDL calls at its start
# forks a helper to find or start one, and that fork, made while the
# editor's start-up threads run, has hung a starved machine's editor before
# its window. An address that fails at once makes it go without.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
# Where the editor notes the time it last went to wait with all input taken in.
export MORV_IDLE_MARK=$WORK/idle-mark
# A process costs tens of milliseconds of processor time to start on a
# virtual machine, and the scripts' waits, which started several every tenth
# of a second, cost more than the editor they waited for. What they do
# between inputs uses the shell's own builtins: sleep is a read that times
# out on a pipe that nobody writes to.
mkfifo "$WORK/nap"
exec {NAP_FD}<> "$WORK/nap"
sleep() { read -rt "$1" -u "$NAP_FD" || true; }
# Every wait ends at a deadline on the time since the machine started, a
# clock that no change of the wall time moves, read without a process:
# deadline SECONDS sets DEADLINE, in hundredths of a second, and
# past_deadline END says whether that time has come.
read_clock() {
  local up
  read -r up _ < /proc/uptime
  CLOCK=$((10#${up/./}))
}
deadline() { read_clock && DEADLINE=$((CLOCK + $1 * 100)); }
past_deadline() { read_clock && ((CLOCK >= $1)); }
# The wall time in microseconds.
now_us() { NOW_US=${EPOCHREALTIME//[!0-9]/}; }
# Where the editor keeps the settings and the recovery file for this HOME.
CONFIG_DIR="$HOME/.config/morvantine"
STATE_DIR="$HOME/.local/state/morvantine"
# A script that fails leaves no editor behind: one whose X server is gone
# may not notice and run on.
end_editor() {
  if [[ -n ${PID:-} ]] && kill -0 "$PID" 2> /dev/null; then kill -KILL "$PID" 2> /dev/null || true; fi
}
trap 'end_editor; rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the editor with the arguments given, in place of the calling
# (background) subshell, so that $! is the editor's own process id. In the
# sanitizer build every library that SDL loads and unloads by itself is
# loaded for the whole run: the software GL driver, the GL and EGL libraries
# and their vendor libraries (on a busy machine SDL sometimes loads EGL too)
# and D-Bus. Once such a library is unloaded the leak checker
# cannot tell whose allocations remain (a GL test that makes and ends a
# context per case reported EGL's own 1.6 kB as ours); kept loaded, what they
# hold for the life of the process stays reachable, so the leak checker runs
# with no suppression list, and a leak it reports is one to mend. Only there:
# every program the editor starts inherits the preload, and a clipboard tool
# that loads the GL driver first takes seconds on a busy machine, past the
# editor's wait for it.
run_editor() {
  local lib=/usr/lib/x86_64-linux-gnu preload=() path
  for path in "$lib/dri/swrast_dri.so" "$lib/libGL.so.1" "$lib/libGLX_mesa.so.0" \
    "$lib/libEGL.so.1" "$lib/libEGL_mesa.so.0" "$lib/libdbus-1.so.3"; do
    [[ -e $path ]] && preload+=("$path")
  done
  # grep reads to the end: with pipefail, a grep -q that stops at the first
  # match can leave the lister killed by SIGPIPE and the test false.
  if [[ ${#preload[@]} -gt 0 ]] && ldd "$BIN" 2> /dev/null | grep libasan > /dev/null; then
    LD_PRELOAD="${preload[*]}" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" exec "$BIN" "$@"
  else
    exec "$BIN" "$@"
  fi
}

# Runs this script again under its own X server unless it already has one,
# and ends with its status. The server takes the first free display number
# itself (-displayfd), so that scripts started at once never race for one,
# as two xvfb-run -a can; it writes the number once it accepts clients.
# By default the server resets when its last client leaves, and refuses
# connections while it does: the readiness probe's own exit then made the
# editor's start fail ("x11,wayland not available") about once in twenty
# starts on a loaded machine. -noreset keeps it serving.
under_xvfb() {
  [[ -z "${MORV_IN_XVFB:-}" ]] || return 0
  local server status=0
  Xvfb -displayfd 3 -noreset -screen 0 "${MORV_XVFB_SCREEN:-1280x800x24}" -nolisten tcp \
    3> "$WORK/display" > "$WORK/xvfb.log" 2>&1 &
  server=$!
  poll 30 '[[ -s $WORK/display ]] || ! kill -0 $server 2> /dev/null'
  [[ -s $WORK/display ]] || fail "the X server did not start: $(cat "$WORK/xvfb.log")"
  # Ready once a client is served, not only once the number is written.
  poll 30 'xdpyinfo -display ":$(head -1 "$WORK/display")" > /dev/null 2>&1' ||
    fail "the X server takes no client: $(cat "$WORK/xvfb.log")"
  MORV_IN_XVFB=1 MORV_XVFB_PID=$server DISPLAY=":$(head -1 "$WORK/display")" bash "$0" "$@" || status=$?
  kill "$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  exit "$status"
}

# The editor's window id, once it exists. Each look is a fresh search: a
# window that another client destroys while a search reads its name aborts
# that search with an X error (SDL makes and drops helper windows at start).
# Given the editor's process id, an editor that ended stops the wait at once.
# Two minutes at most: a starved machine can take that long to start it.
# A search that does not answer is given up after 10 s and made again, so
# that one stuck look does not spend the whole wait.
# x_peers PID: the X servers (process ids) the process's sockets lead to.
x_peers() {
  local table peers
  table=$(ss -xp 2> /dev/null) || return 0
  peers=$(awk -v p="pid=$1," 'index($0, p) { print $8 }' <<< "$table" | sort -u)
  for peer in $peers; do
    awk -v i="$peer" '$6 == i { match($0, /\("[^"]*",pid=[0-9]+/); print "socket", i, "of", substr($0, RSTART + 1, RLENGTH - 1) }' <<< "$table"
  done
}
wait_window() {
  local id="" pid=${1:-}
  poll 120 'id=$(timeout 10 xdotool search --name "^Morvantine$" 2> /dev/null | head -1)
    [[ -n $id ]] || { [[ -n $pid ]] && ! kill -0 "$pid" 2> /dev/null; }' || true
  if [[ -z $id ]]; then
    # What the X server holds then: the editor's window under another name,
    # or none at all, tells a search fault from an editor fault.
    echo "windows on $DISPLAY (server ${MORV_XVFB_PID:-?}):" >&2
    timeout 10 xwininfo -root -tree 2>&1 | head -12 >&2 || true
    if [[ -n $pid ]]; then
      echo "the editor's windows by its process id: $(timeout 10 xdotool search --pid "$pid" 2>&1 | tr '\n' ' ')" >&2
      x_peers "$pid" >&2 || true
    fi
    fail "no window"
  fi
  echo "$id"
}

# read_ticks PID: the process's processor time (user and system, in clock
# ticks) in TICKS. Its name, which may hold spaces, ends at the last ")".
read_ticks() {
  local stat fields
  read -r stat 2> /dev/null < "/proc/$1/stat" || return 1
  read -ra fields <<< "${stat##*) }"
  TICKS=$((fields[11] + fields[12]))
}
cpu_ticks() { read_ticks "$1" && echo "$TICKS"; }
# editor_idle: the editor ($PID) has handled the input it was sent and drawn
# the frames that woke: every thread of it asleep, before and after 0.3 s in
# which it took no processor time. A starved editor that still has work is
# runnable, not asleep, however long it waits for a processor.
# An editor that keeps drawing an animation (marching ants, a caret) never
# stops taking processor time: there, it is idle when it went to wait with no
# event pending (its MORV_IDLE_MARK) at least 50 ms after this look began,
# which input sent before the look would have reached, and none of its own
# threads but the one that draws and the GL driver's has work.
# The error redirections come first: a file gone (a thread ended) fails the
# input redirection, which would otherwise speak before they take effect.
threads_asleep() {
  local task state seen=0
  for task in /proc/"$PID"/task/*/stat; do
    read -r state 2> /dev/null < "$task" || return 1
    state=${state##*) }
    [[ ${state:0:1} == S ]] || return 1
    seen=1
  done
  ((seen))
}
workers_asleep() {
  local task state comm
  for task in /proc/"$PID"/task/*; do
    [[ ${task##*/} != "$PID" ]] || continue
    read -r comm 2> /dev/null < "$task/comm" || continue
    [[ $comm != llvmpipe-* ]] || continue
    read -r state 2> /dev/null < "$task/stat" || continue
    state=${state##*) }
    [[ ${state:0:1} == S ]] || return 1
  done
}
# marked_idle_since MICROSECONDS: the editor's mark ("seconds.nanoseconds")
# is at least 50 ms later.
marked_idle_since() {
  local mark
  read -r mark 2> /dev/null < "$MORV_IDLE_MARK" || return 1
  [[ $mark =~ ^([0-9]+)\.([0-9]{6}) ]] || return 1
  ((BASH_REMATCH[1] * 1000000 + 10#${BASH_REMATCH[2]} >= $1 + 50000))
}
editor_idle() {
  local t0
  now_us
  local since=$NOW_US
  threads_asleep || return 1
  read_ticks "$PID" || return 1
  t0=$TICKS
  sleep 0.3
  { threads_asleep && read_ticks "$PID" && ((TICKS == t0)); } ||
    { marked_idle_since "$since" && workers_asleep; }
}
# firm_click [BUTTON]: a click whose press the editor has drawn before the
# release comes, so that no slow frame takes in both at once and sees none.
# An editor that keeps drawing (marching ants) never goes idle: there, a
# frame's worth of processor time after the press, then sleep, will do.
firm_click() {
  local t0=0
  [[ -z ${PID:-} ]] || ! read_ticks "$PID" || t0=$TICKS
  xdotool mousedown "${1:-1}"
  if [[ -n ${PID:-} ]]; then
    poll 5 'editor_idle || { threads_asleep && read_ticks "$PID" && ((TICKS > t0)); }' || true
  fi
  xdotool mouseup "${1:-1}"
}
# ctrl_click: a firm Ctrl+click where the pointer rests (a slider or drag
# field then takes typed text), drawn before the caller types.
ctrl_click() {
  xdotool keydown ctrl
  firm_click
  xdotool keyup ctrl
  wait_idle
}
# wait_idle: editor_idle, 5 s at most: an editor that keeps drawing (the
# marching ants of a selection, a blinking caret, a running airbrush) never
# goes idle, and is left to the caller's own checks.
wait_idle() { [[ -z ${PID:-} ]] || poll 5 editor_idle || true; }
# wait_quiet: editor_idle, for an editor with nothing to animate, before a
# check that an input changed nothing: 60 s at most (a starved editor takes
# that long), and a failure if it never settles.
wait_quiet() { poll 60 editor_idle || fail "the editor never settled"; }

# start_editor [ERROR_LOG]: starts the editor in this environment, its
# output in $WORK/out.log and its errors in ERROR_LOG ($WORK/err.log), and
# sets PID and WIN once its window shows.
start_editor() {
  local errors=${1:-$WORK/err.log}
  run_editor > "$WORK/out.log" 2> "$errors" &
  PID=$!
  WIN=$(wait_window "$PID") || true
  # An editor that could not reach the X server says so and ends. The
  # server's reset between clients caused that (under_xvfb now forbids it);
  # should another cause appear, one more start, said in the log.
  if [[ -z $WIN ]] && ! kill -0 "$PID" 2> /dev/null && grep -q "not available" "$errors"; then
    echo "the editor could not reach the X server ($(tail -1 "$errors")); started again" >&2
    run_editor > "$WORK/out.log" 2> "$errors" &
    PID=$!
    WIN=$(wait_window "$PID") || true
  fi
  [[ -n $WIN ]] || {
    tail -20 "$errors" >&2
    where_editor_waits
    fail "the editor did not show its window"
  }
}

# Starts the editor with its interface trace in $TRACE (one line a widget:
# window, label, rectangle) and sets PID and WIN; screenshots go to $SHOTS.
start_traced_editor() {
  TRACE=$WORK/trace.txt
  SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
  mkdir -p "$SHOTS"
  MORV_UI_TRACE=$TRACE start_editor
}

# Where a running editor that does not answer is: its threads' stacks, for
# the report of a script that gave up on it.
where_editor_waits() {
  kill -0 "$PID" 2> /dev/null || return 0
  command -v gdb > /dev/null || return 0
  timeout 60 gdb -p "$PID" -batch -ex "thread apply all bt 12" 2> /dev/null |
    grep -E '^(Thread|#)' | head -80 >&2 || true
}

# label_rect LABEL [WINDOW]: "x0 y0 x1 y1" of the first widget with that
# label, in the window whose name holds WINDOW. The label comes through the
# environment, so a line break traced as "\n" keeps its backslash.
label_rect() {
  L=$1 W=${2:-} awk -F'\t' '$2 == ENVIRON["L"] && index($1, ENVIRON["W"]) > 0 { print $3; exit }' \
    "$TRACE" 2> /dev/null
}

# status_whole_has TEXT: the whole status message holds TEXT. The bar cuts a
# long message (at its end, or before a warning it keeps whole) and gives the
# whole as its hover text: the pointer is then moved onto the message, and the
# hover text read.
status_whole_has() {
  awk -F'\t' -v t="$1" '$1 == "##morv_bottom" && index($2, t) { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null && return 0
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<< "$(awk -F'\t' '$1 == "##morv_bottom" && $2 ~ /\xe2\x80\xa6/ { print $3 }' \
    "$TRACE" 2> /dev/null | tail -1)"
  [[ -n ${y1:-} ]] || return 1
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  awk -F'\t' -v t="$1" '$1 == "hover" && index($2, t) { f = 1 } END { exit !f }' "$TRACE" 2> /dev/null
}
# laid_out_at WIDTH HEIGHT: the latest traced frame was laid out for a
# window of that size.
laid_out_at() {
  awk -F'\t' -v size="$1 $2" '$1 == "display" { f = $2 == size } END { exit !f }' \
    "${MORV_UI_TRACE:-$TRACE}" 2> /dev/null
}
# resize_window WIDTH HEIGHT: resizes the editor's window and waits for a
# frame laid out at that size, so that no rectangle read after it is one of
# the frame before the resize.
resize_window() {
  xdotool windowsize "$WIN" "$1" "$2"
  wait_for "laid_out_at $1 $2"
}
# wait_for CONDITION: evaluates it every 0.1 s, for 60 s at most, a bound
# that only ends a hung script: a loaded two-core machine running the
# sanitizer build can take tens of seconds over a frame that shows a job's end.
wait_for() { poll 60 "$1" || fail "timed out waiting for: $1"; }
# poll SECONDS CONDITION: evaluates it every 0.1 s until it holds (status 0)
# or SECONDS have passed (status 1), for the callers that act on a timeout.
poll() {
  local end
  deadline "$1"
  end=$DEADLINE
  while :; do
    if eval "$2"; then return 0; fi
    past_deadline "$end" && return 1
    sleep 0.1
  done
}
# shot_until FILE CONDITION [WINDOW]: screenshots the whole screen (or the
# window given) into FILE until CONDITION, evaluated with that shot in FILE,
# holds; 60 s at most. For what only the picture can tell, such as a
# composite that arrives frames after the trace shows its layers.
shot_until() {
  local end
  deadline 60
  end=$DEADLINE
  while :; do
    import -window "${3:-root}" "$1"
    if eval "$2"; then return 0; fi
    past_deadline "$end" && fail "timed out waiting for the screen to show: $2"
    sleep 0.2
  done
}
# double_click_until CONDITION [AIM]: a double click where the pointer rests,
# repeated (four times at most) while CONDITION does not follow within 5 s.
# SDL times the clicks when it reads them, between frames, so on a starved
# machine frames of more than half a second would make two single clicks:
# both clicks are sent while the editor is stopped, and its next reading of
# the queue takes them together. Each press still reaches a frame of its own.
# With AIM, a command that puts the pointer on the target, each try aims
# anew: a single click may move what it clicked (a row picked, say, shows
# another row above it).
double_click_until() {
  local try
  for ((try = 0; try < 4; try++)); do
    if [[ -n ${2:-} ]]; then eval "$2"; fi
    wait_idle
    kill -STOP "$PID"
    xdotool click --repeat 2 --delay 40 1
    kill -CONT "$PID"
    if poll 5 "$1"; then return 0; fi
  done
  fail "the double click never registered: $1"
}
# input_until CONDITION COMMAND...: runs the input COMMAND, again (three
# times at most) while CONDITION does not follow within 5 s: for inputs a
# late frame can take in whole, such as a quick drag whose press, moves and
# release all reach one frame as a click.
input_until() {
  local condition=$1 try
  shift
  for ((try = 0; try < 3; try++)); do
    "$@"
    if poll 5 "$condition"; then return 0; fi
  done
  fail "the input never led to: $condition"
}
# The rectangle "x0 y0 x1 y1" (window points) of the first traced widget of that label.
traced() { awk -F'\t' -v l="$1" '$2 == l { print $3; exit }' "$TRACE" 2> /dev/null; }
has() { grep -qF "$1" "$TRACE" 2> /dev/null; }
# settled LABEL [WINDOW]: the rectangle "x0 y0 x1 y1" of the first traced
# widget of that label (in that window of the trace, if given) once it has
# been drawn and has stopped moving: the editor idle, then the same rectangle
# twice 0.2 s apart (the first frames lay the panels out; a window may take
# its place a frame after it appears). 30 s at most for each.
traced_in() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && (w == "" || $1 == w) { print $3; exit }' \
    "$TRACE" 2> /dev/null || true
}
settled() {
  local settled_first=""
  SETTLED_WIDGET=("$@")
  poll 30 '[[ -n "$(traced_in "${SETTLED_WIDGET[@]}")" ]]' || fail "no widget '$1' in the trace"
  wait_idle
  poll 30 'settled_first=$(traced_in "${SETTLED_WIDGET[@]}"); sleep 0.2
    [[ -n $settled_first && "$(traced_in "${SETTLED_WIDGET[@]}")" == "$settled_first" ]]' ||
    fail "the widget '$1' never stopped moving"
  echo "$settled_first"
}
strokes() { wait_for "has 'Strokes : $1'"; }
# The window's top-left corner on the screen, once it is mapped and placed.
window_origin() {
  xdotool getwindowgeometry "$WIN" 2> /dev/null | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'
}
# Once the canvas has stopped moving (the layout settles in the first frames):
# its rectangle in whole window points in cx0 cy0 cx1 cy1, the window's
# origin in ox oy.
read_canvas() {
  wait_idle
  wait_for 'first=$(traced canvas); sleep 0.3; [[ "$(traced canvas)" == "$first" ]]'
  read -r cx0 cy0 cx1 cy1 <<< "$(traced canvas)"
  read -r ox oy <<< "$(window_origin)"
  cx0=${cx0%.*} cy0=${cy0%.*} cx1=${cx1%.*} cy1=${cy1%.*}
}

# settled_shot FILE [WINDOW]: the whole screen (or the window given) once
# the frames the last input woke are drawn: the editor idle, then
# screenshots until two in a row, taken a little apart, are the same
# picture, 3 s at most (marching ants never settle: the last one is kept
# then). Without the time chunks, the same pixels make the same file.
settled_shot() {
  local end next=$WORK/settle-next.png
  wait_idle
  deadline 3
  end=$DEADLINE
  import -window "${2:-root}" -define png:exclude-chunks=date,time "$1"
  while :; do
    sleep 0.2
    import -window "${2:-root}" -define png:exclude-chunks=date,time "$next"
    if cmp -s "$1" "$next" || past_deadline "$end"; then break; fi
    mv "$next" "$1"
  done
  mv "$next" "$1"
}
# shot NAME: the whole screen once the last frame is drawn.
shot() { settled_shot "$SHOTS/$1"; }
# pixel FILE X Y: "r g b" at a point of the screenshot.
pixel() {
  convert "$1" -crop "1x1+$2+$3" txt: | awk 'NR == 2 { gsub(/[()]/, "", $2); gsub(/,/, " ", $2); print $2 }'
}
# near FILE X Y R G B: every channel within 12 of the colour given.
near() {
  local rgb
  rgb=($(pixel "$1" "$2" "$3"))
  ((${#rgb[@]} == 3)) || return 1
  ((${rgb[0]} - $4 <= 12 && $4 - ${rgb[0]} <= 12 && ${rgb[1]} - $5 <= 12 && $5 - ${rgb[1]} <= 12 &&
    ${rgb[2]} - $6 <= 12 && $6 - ${rgb[2]} <= 12))
}
# expect_colour FILE X Y "R G B" WHAT
expect_colour() {
  near "$1" "$2" "$3" $4 || fail "$5: pixel ($2, $3) is $(pixel "$1" "$2" "$3"), not near $4"
}

# The rectangle of a widget once it has been drawn and has stopped moving (an
# auto-sized window takes its place after a frame), 60 s at most: in the
# trace of MORV_UI_TRACE (the scripts that start the editor more than once
# export it), else of start_traced_editor.
settled_traced() {
  local label=$1 end rect previous="" trace=${MORV_UI_TRACE:-${TRACE:-}}
  deadline 60
  end=$DEADLINE
  while :; do
    rect=""
    if [[ -f $trace ]]; then
      rect=$(awk -F'\t' -v l="$label" '$2 == l { print $3; exit }' "$trace")
    fi
    if [[ -n $rect && $rect == "$previous" ]]; then echo "$rect"; return 0; fi
    previous=$rect
    past_deadline "$end" && return 1
    sleep 0.3
  done
}
# reveal_in_panel WINDOW LABEL: a widget of the layers panel that lies
# wholly or partly outside its scroll region ("layers_scroll" in the trace)
# is brought inside by the mouse wheel over the region, as far as the region
# scrolls; any other widget is left alone. Rectangles read afterwards are
# where the widget now is.
panel_rect() {
  awk -F'\t' -v l="$1" '$1 == "##morv_side" && $2 == l { print $3; exit }' \
    "${MORV_UI_TRACE:-$TRACE}" 2> /dev/null
}
reveal_in_panel() {
  local region previous="" x0 x1 r0 r1 y0 y1 try
  REVEAL_LABEL=$2
  for ((try = 0; try < 60; try++)); do
    region=$(panel_rect layers_scroll)
    REVEAL_RECT=$(panel_rect "$2")
    [[ -n $region && -n $REVEAL_RECT && $REVEAL_RECT != "$previous" ]] || return 0
    previous=$REVEAL_RECT
    read -r x0 r0 x1 r1 <<< "$region"
    read -r _ y0 _ y1 <<< "$REVEAL_RECT"
    r0=${r0%.*} r1=${r1%.*} y0=${y0%.*} y1=${y1%.*}
    ((y0 >= r0 && y1 <= r1)) && return 0
    xdotool mousemove --window "$1" $(((${x0%.*} + ${x1%.*}) / 2)) $(((r0 + r1) / 2))
    if ((y0 < r0)); then xdotool click 4; else xdotool click 5; fi
    poll 1 '[[ "$(panel_rect "$REVEAL_LABEL")" != "$REVEAL_RECT" ]]' || true
  done
}
# scroll_panel_to_end: the layers panel's region scrolled to its end with the
# wheel, which brings the element list above History into view; the pointer
# then rests at the screen's corner.
scroll_panel_to_end() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<< "$(panel_rect layers_scroll)"
  [[ -n ${y1:-} ]] || fail "no layers panel region in the trace"
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  for _ in 1 2 3 4 5 6; do xdotool click 5; done
  wait_idle
  xdotool mousemove 0 0
}
# click_settled WINDOW LABEL: the pointer moves to the widget's middle, and
# the click follows once the widget is still where it was after the frames
# the move woke (an editor idle until then may place a new window only now).
click_settled() {
  local rect after x0 y0 x1 y1 try
  rect=$(settled_traced "$2") || fail "no widget '$2' in the trace"
  reveal_in_panel "$1" "$2"
  rect=$(settled_traced "$2") || fail "no widget '$2' in the trace"
  for ((try = 0; try < 10; try++)); do
    read -r x0 y0 x1 y1 <<< "$rect"
    xdotool mousemove --window "$1" $(((x0 + x1) / 2)) $(((y0 + y1) / 2))
    wait_idle
    after=$(settled_traced "$2") || fail "no widget '$2' in the trace"
    [[ $after == "$rect" ]] && break
    rect=$after
  done
  firm_click
}
# click_settled_until WINDOW LABEL CONDITION: click_settled, again (three
# times at most) while CONDITION does not follow within 5 s: a window just
# mapped can lose a click that reaches it before it takes the pointer.
click_settled_until() {
  local try
  for ((try = 0; try < 3; try++)); do
    click_settled "$1" "$2"
    if poll 5 "$3"; then return 0; fi
  done
  fail "clicking '$2' never led to: $3"
}

# drag X0 Y0 X1 Y1: a press, twelve pointer steps a frame apart, a release
# (scripts that need another pace define their own); drag_held stops before
# the release, for a look at what the drag shows while the button is held.
drag_held() {
  xdotool mousemove "$1" "$2"
  wait_idle
  xdotool mousedown 1
  wait_idle
  for ((i = 1; i <= 12; i++)); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 12)) $(($2 + ($4 - $2) * i / 12))
    sleep 0.05
  done
}
drag() {
  drag_held "$@"
  wait_idle
  xdotool mouseup 1
  wait_idle
}

# canvas_colour_box FILE "R,G,B": the screen box "x0 y0 x1 y1" of the pixels
# of that colour on the canvas, in a whole-screen screenshot. Where the view
# put the document depends on the bars above the canvas when it was first
# laid out, so scripts look for what they drew where it is drawn.
canvas_colour_box() {
  local x0 y0 x1 y1 ox oy
  read -r x0 y0 x1 y1 <<< "$(traced canvas)"
  read -r ox oy <<< "$(window_origin)"
  x0=$((ox + ${x0%.*})) y0=$((oy + ${y0%.*})) x1=$((ox + ${x1%.*})) y1=$((oy + ${y1%.*}))
  convert "$1" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -fuzz 2% \
    -fill black +opaque "srgb($2)" -fill white -opaque "srgb($2)" -format '%@' info: |
    awk -F'[x+]' -v x="$x0" -v y="$y0" '{ print x + $3, y + $4, x + $3 + $1 - 1, y + $4 + $2 - 1 }'
}

# answer_unsaved LABEL: clicks that answer of the unsaved-changes question
# once its window has stopped moving, then waits for the question to go.
unsaved_answer_rect() {
  awk -F'\t' -v l="$UNSAVED_ANSWER" '$1 ~ /^##unsaved/ && $2 == l { print $3; exit }' \
    "$TRACE" 2> /dev/null
}
answer_unsaved() {
  UNSAVED_ANSWER=$1
  wait_for 'first=$(unsaved_answer_rect); sleep 0.2; [[ -n "$first" && "$(unsaved_answer_rect)" == "$first" ]]'
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<< "$(unsaved_answer_rect)"
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  wait_idle
  firm_click
  wait_for '! grep -q "^##unsaved" "$TRACE"'
}
