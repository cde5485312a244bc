# Steps of the menu scripts, sourced after common.sh: widgets found by label
# (and the prefix of the toolkit window they lie in) in the interface trace,
# clicks on them, window screenshots, and a stand-in zenity that answers each
# file dialog with the next line of $ANSWERS.

# has LABEL [WINDOW-PREFIX]: the widget is in the latest trace.
has() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# rect LABEL [WINDOW-PREFIX]: "x0 y0 x1 y1" of the widget, window points.
rect() {
  awk -F'\t' -v l="$1" -v w="${2:-}" '$2 == l && index($1, w) == 1 { print $3; exit }' \
    "$TRACE" 2> /dev/null
}
# The bottom bar shows a text containing this one (the status line).
status_has() {
  awk -F'\t' -v t="$1" '$1 == "##morv_bottom" && index($2, t) { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# point_at LABEL [WINDOW-PREFIX]: the pointer rests on the widget once it is
# drawn and has stopped moving (a window that fits its content takes its
# place over its first frames).
point_at() {
  wait_for "has \"$1\" \"${2:-}\""
  wait_idle
  wait_for "first=\$(rect \"$1\" \"${2:-}\"); sleep 0.2; [[ \"\$(rect \"$1\" \"${2:-}\")\" == \"\$first\" ]]"
  local r before try
  # Moved again while the widget moves in the frames the pointer woke.
  for ((try = 0; try < 10; try++)); do
    before=$(rect "$1" "${2:-}")
    r=($before)
    xdotool mousemove --window "$WIN" $(((${r[0]%.*} + ${r[2]%.*}) / 2)) $(((${r[1]%.*} + ${r[3]%.*}) / 2))
    wait_idle
    [[ "$(rect "$1" "${2:-}")" == "$before" ]] && break
  done
}
# click LABEL [WINDOW-PREFIX]
click() {
  point_at "$@"
  firm_click
  wait_idle
}
# menu TITLE ITEM...: opens the menu of the bar, rests on each submenu entry
# given before the last item and clicks the last. With OPEN_SHOT set, the
# open menu is shot under that name first.
menu() {
  click "$1" "##morv_top"
  shift
  while (($# > 1)); do
    point_at "$1" "##Menu_"
    shift
  done
  if [[ -n ${OPEN_SHOT:-} ]]; then
    point_at "$1" "##Menu_"
    wshot "$OPEN_SHOT"
  fi
  OPEN_SHOT=
  click "$1" "##Menu_"
}
# in_menu CONTROL: a control of the open View menu, clicked; the menu is
# still open afterwards.
in_menu() {
  click "$1" "##Menu_"
  wait_quiet
  has "Ajuster" "##Menu_" || fail "'$1' closed the View menu"
}
# The editor in French at 1280 × 780, placed at the screen's corner.
start_french_editor() {
  mkdir -p "$CONFIG_DIR"
  echo '{"lang":"fr"}' > "$CONFIG_DIR/settings.json"
  start_traced_editor
  xdotool windowmove "$WIN" 0 0
  xdotool windowsize "$WIN" 1280 780
}
# The editor on a first run (no settings file), in French through the
# locale, placed at the screen's corner.
start_first_run_editor() {
  export LANG=fr_FR.UTF-8
  unset LC_ALL LC_MESSAGES
  start_traced_editor
  xdotool windowmove "$WIN" 0 0
}
# The promo post template, chosen on the first run's template chooser.
open_promo_template() {
  open_starter_template 'Post promo Instagram\n1080×1080' \
    "Modèle chargé avec du contenu à personnaliser."
}
# The template's dark page on the canvas, shot as 0-page.png with the
# pointer away: its screen box in px0 py0 px1 py1.
read_page_box() {
  read_canvas
  xdotool mousemove 0 0
  shot 0-page.png
  read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/0-page.png" "30,41,59")"
  [[ -n ${py1:-} ]] || fail "no template page on the canvas"
}
# open_starter_template BUTTON LOADED: on the first run's template chooser,
# the button labelled BUTTON (name and size on two lines) is clicked once it
# has settled, again while the status line does not say LOADED: a click a
# slow frame takes in whole is lost.
open_starter_template() {
  TEMPLATE=$1 TEMPLATE_LOADED=$2
  wait_for '[[ -n "$(label_rect "$TEMPLATE")" ]]'
  wait_for 'first=$(label_rect "$TEMPLATE"); sleep 0.3; [[ "$(label_rect "$TEMPLATE")" == "$first" ]]'
  input_until 'status_has "$TEMPLATE_LOADED"' pick_starter_template
}
pick_starter_template() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<< "$(label_rect "$TEMPLATE")"
  [[ -n ${y1:-} ]] || return 0
  xdotool mousemove --window "$WIN" $(((${x0%.*} + ${x1%.*}) / 2)) $(((${y0%.*} + ${y1%.*}) / 2))
  wait_idle
  firm_click
}
# colour_near FILE X Y R "R G B": a pixel within R of (X, Y) is within 40 of
# the colour on every channel.
colour_near() {
  local rgb=($5)
  convert "$1" -crop "$((2 * $4 + 1))x$((2 * $4 + 1))+$(($2 - $4))+$(($3 - $4))" txt: |
    awk -F'[ ,:()]+' -v r="${rgb[0]}" -v g="${rgb[1]}" -v b="${rgb[2]}" '
      NR > 1 { dr = $3 - r; dg = $4 - g; db = $5 - b
               if (dr * dr < 1600 && dg * dg < 1600 && db * db < 1600) f = 1 }
      END { exit !f }'
}
menu_closed() { ! grep -q $'^##Menu_' "$TRACE"; }
# wshot NAME: the editor's window alone, so trace points are picture points.
wshot() { settled_shot "$SHOTS/$1" "$WIN"; }

# The canvas's centre in window points, once the layout has settled.
canvas_centre() {
  wait_idle
  wait_for 'first=$(traced canvas); sleep 0.3; [[ -n "$first" && "$(traced canvas)" == "$first" ]]'
  local c
  c=($(traced canvas))
  echo $(((${c[0]%.*} + ${c[2]%.*}) / 2)) $(((${c[1]%.*} + ${c[3]%.*}) / 2))
}

# A zenity first on PATH: each call appends its arguments to $WORK/zenity.log
# and prints the next line of $ANSWERS (exit 0), or exits 1 (cancelled) when
# none is left. Installed again, it starts over from the first answer.
ANSWERS=$WORK/answers
install_stub_zenity() {
  mkdir -p "$WORK/bin"
  : > "$ANSWERS"
  rm -f "$WORK/zenity.count"
  cat > "$WORK/bin/zenity" << STUB
#!/bin/sh
echo "\$*" >> "$WORK/zenity.log"
n=\$(cat "$WORK/zenity.count" 2> /dev/null || echo 0)
n=\$((n + 1))
echo "\$n" > "$WORK/zenity.count"
line=\$(sed -n "\${n}p" "$ANSWERS")
[ -n "\$line" ] || exit 1
printf '%s\n' "\$line"
STUB
  chmod +x "$WORK/bin/zenity"
  export PATH="$WORK/bin:$PATH"
}
answer() { printf '%s\n' "$@" >> "$ANSWERS"; }
dialogs_asked() { cat "$WORK/zenity.count" 2> /dev/null || echo 0; }

# Closes the editor and checks its exit.
close_editor() {
  "$SEND_CLOSE" "$WIN"
  local status=0
  timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
  wait "$PID" || status=$?
  [[ $status -eq 0 ]] || { cat "$WORK/err.log" >&2; fail "exit status $status"; }
}
