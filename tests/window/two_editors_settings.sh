# Two editors on one home, side by side: A switches to French, B opens a
# project and saves a brush; the settings file then holds both editors'
# changes (neither writes back the copy it read at start over the other's),
# and the next start is in A's language with B's brush and project.
# With MORV_SCREENSHOT_DIR set the screenshot of the next start is kept there.
export MORV_XVFB_SCREEN=2560x800x24
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

mkdir -p "$CONFIG_DIR"
SETTINGS=$CONFIG_DIR/settings.json
echo '{"lang":"en"}' > "$SETTINGS"
PROJECT=$HOME/mine.json
cp "$(dirname "$0")/layer_controls_project.json" "$PROJECT"
install_stub_zenity
answer "$PROJECT"

# start_named NAME X: an editor traced into its own file, its window (the
# one of that name that no editor started before has) at X; be NAME: the
# helpers' PID, WIN and TRACE are then that editor's.
OTHER_WINDOWS=" "
start_named() {
  TRACE=$WORK/trace-$1.txt
  SHOTS=${MORV_SCREENSHOT_DIR:-$WORK}
  mkdir -p "$SHOTS"
  MORV_UI_TRACE=$TRACE run_editor > "$WORK/out-$1.log" 2> "$WORK/err-$1.log" &
  PID=$!
  WIN=
  poll 120 'for id in $(timeout 10 xdotool search --name "^Morvantine$" 2> /dev/null); do
      [[ $OTHER_WINDOWS == *" $id "* ]] || WIN=$id
    done
    [[ -n $WIN ]] || ! kill -0 "$PID" 2> /dev/null' || true
  [[ -n $WIN ]] || { tail -20 "$WORK/err-$1.log" >&2; fail "$1 did not show its window"; }
  OTHER_WINDOWS+="$WIN "
  xdotool windowmove "$WIN" "$2" 0
  xdotool windowsize "$WIN" 1280 780
  printf -v "PID_$1" %s "$PID"
  printf -v "WIN_$1" %s "$WIN"
}
be() {
  local pid=PID_$1 win=WIN_$1
  PID=${!pid} WIN=${!win} TRACE=$WORK/trace-$1.txt
}
# close_named NAME: closes that editor and checks its exit.
close_named() {
  be "$1"
  "$SEND_CLOSE" "$WIN"
  local status=0
  timeout 20 tail --pid="$PID" -f /dev/null || fail "$1 still running after close"
  wait "$PID" || status=$?
  [[ $status -eq 0 ]] || { cat "$WORK/err-$1.log" >&2; fail "$1's exit status $status"; }
  PID=
}
stored() { grep -qF "$1" "$SETTINGS"; }

start_named A 0
start_named B 1280
be A
wait_for 'has "File" "##morv_top"'
be B
wait_for 'has "File" "##morv_top"'

be A
click FR "##morv_top"
wait_for 'has "Fichier" "##morv_top"'
wait_for 'stored "\"lang\": \"fr\""'

be B
menu File "Open… (Ctrl+O)"
wait_for 'status_has "Project opened."'
wait_for 'stored "\"$PROJECT\""'
menu Edit "🖌 Brush library…"
wait_for 'has "brush_name"'
click "brush_name"
xdotool type "Trait de B"
click Save
wait_for 'status_has "Brush saved."'
wait_for 'stored "\"name\": \"Trait de B\""'
stored '"lang": "fr"' || fail "B's writes took back A's language: $(cat "$SETTINGS")"
has "File" "##morv_top" || fail "B's own interface changed language"

close_named A
close_named B
stored '"lang": "fr"' || fail "the exits took back A's language: $(cat "$SETTINGS")"
stored '"name": "Trait de B"' || fail "the exits took back B's brush: $(cat "$SETTINGS")"

# The next start: French, with B's brush in the library and B's project among
# the recent ones. The X server may give C a window id A or B had.
OTHER_WINDOWS=" "
start_named C 0
be C
wait_for 'has "Fichier" "##morv_top"'
menu Édition "🖌 Bibliothèque de brosses…"
click Fichier "##morv_top"
point_at "Ouvrir récent" "##Menu_"
wait_for 'has "mine.json" "##Menu_"'
wshot next-start.png
close_named C
echo "two editors settings ok"
