# A bold title typed on a starter template, as a new user first does it, in
# each language: the promo post chosen on a first run, "illicit " typed in
# front of its bold title with the Text tool, then the view zoomed out until
# the title is about 16 px high on the screen. The first "i" keeps its dot
# apart from its stem: a row between them is clearly fainter than the dot
# and the stem (a bold drawn by thickening every side of the regular glyph joins them).
# With MORV_SCREENSHOT_DIR set the screenshots are kept.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

unset LC_ALL LC_MESSAGES
zoom_shown() {
  awk -F'\t' '$1 ~ /morv_bottom/ && $2 ~ /^[0-9]+ %$/ { sub(/ %/, "", $2); print $2; exit }' "$TRACE"
}
# Anywhere in the trace: the text editor's field, a label holding the text.
in_trace() { grep -qF "$1" "$TRACE" 2> /dev/null; }
tool_shown() {
  awk -F'\t' -v t="$1" '$1 == "##morv_bottom" && index($2, t) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
# dot_apart SHOT X Y W H BG: in the box of the screen given, the first
# glyph's columns (the first run of columns with ink) are read row by row,
# each row's brightest pixel above the page's grey BG; true when some row is
# under 80 % of the brightest row above it and of the brightest below it.
# Prints the row profile.
dot_apart() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -depth 8 txt:- |
    awk -v bg="$6" -F'[,:() ]+' 'NR > 1 { v = $4 - bg; if (v < 0) v = 0; p[$1, $2] = v
        if ($1 + 1 > w) w = $1 + 1; if ($2 + 1 > h) h = $2 + 1 }
      END {
        first = -1
        for (x = 0; x < w; x++) {
          ink = 0
          for (y = 0; y < h; y++) if (p[x, y] > 60) ink = 1
          if (ink && first < 0) first = x
          if (!ink && first >= 0) { last = x - 1; break }
        }
        if (first < 0) { print "no ink"; exit 1 }
        if (last < first) last = w - 1
        n = 0
        for (y = 0; y < h; y++) {
          m = 0
          for (x = first; x <= last; x++) if (p[x, y] > m) m = p[x, y]
          if (n > 0 || m > 60) row[n++] = m
        }
        while (n > 0 && row[n - 1] <= 60) n--
        line = ""
        for (i = 0; i < n; i++) line = line " " row[i]
        print "columns " first "-" last ":" line
        for (b = 1; b + 1 < n; b++) {
          above = 0; below = 0
          for (i = 0; i < b; i++) if (row[i] > above) above = row[i]
          for (i = b + 1; i < n; i++) if (row[i] > below) below = row[i]
          low = above < below ? above : below
          if (row[b] < 0.8 * low) exit 0
        }
        exit 1
      }'
}

for lang in fr en; do
  rm -rf "$CONFIG_DIR" "$STATE_DIR"
  if [[ $lang == fr ]]; then
    export LANG=fr_FR.UTF-8
    TEMPLATE='Post promo Instagram\n1080×1080' TITLE="Votre titre ici" TEXT_TOOL="Texte · "
    LOADED="Modèle chargé avec du contenu à personnaliser."
  else
    export LANG=en_US.UTF-8
    TEMPLATE='Instagram promo post\n1080×1080' TITLE="Your title here" TEXT_TOOL="Text · "
    LOADED="Template loaded with content to customize."
  fi
  # No settings file: the first run, in the language of the locale.
  start_traced_editor
  xdotool windowmove "$WIN" 0 0
  open_starter_template "$TEMPLATE" "$LOADED"
  xdotool mousemove 0 0
  shot "$lang-0-template.png"

  scroll_panel_to_end

  # The Text tool's click on the title opens it with the caret at its start;
  # one character at a time, each seen in the element list before the next
  # (whose rows cut long texts short).
  xdotool key t
  wait_for 'tool_shown "$TEXT_TOOL"'
  read_canvas
  read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/$lang-0-template.png" "30,41,59")"
  [[ -n ${py1:-} ]] || fail "no template page on the canvas"
  xdotool mousemove $((px0 + (px1 - px0) * 20 / 100)) $((py0 + (py1 - py0) * 33 / 100))
  input_until 'in_trace text_editor' xdotool click 1
  typed=""
  for c in i l l i c i t " "; do
    input_until "in_trace '${typed}${c}${TITLE:0:5}'" xdotool type "$c"
    typed+=$c
  done
  xdotool key Escape
  wait_for '! in_trace text_editor'
  xdotool mousemove 0 0

  # Zoomed out until the title (97 px on the page) is about 16 px high.
  for ((i = 0; i < 30 && $(zoom_shown) > 17; i++)); do
    z=$(zoom_shown)
    xdotool key ctrl+minus
    wait_for '[[ "$(zoom_shown)" != "$z" ]]'
  done
  (($(zoom_shown) <= 17)) || fail "the view never zoomed out to 17 %: $(zoom_shown) %"
  shot_until "$SHOTS/$lang-1-small.png" \
    'read -r px0 py0 px1 py1 <<< "$(canvas_colour_box "$SHOTS/$lang-1-small.png" "30,41,59")"; [[ -n ${py1:-} ]] && ((px1 - px0 < 250))'
  read -r bg <<< "$(convert "$SHOTS/$lang-1-small.png" -crop "1x1+$((px0 + 3))+$((py0 + 3))" \
    -colorspace gray -depth 8 -format '%[fx:round(255*p{0,0}.r)]' info:)"
  # The title's box on the page starts at 8 % across and 28 % down and is
  # 1.25 times 9 % of the page high.
  pw=$((px1 - px0 + 1)) ph=$((py1 - py0 + 1))
  bx=$((px0 + pw * 8 / 100 - 2)) by=$((py0 + ph * 28 / 100 - 2))
  dot_apart "$SHOTS/$lang-1-small.png" "$bx" "$by" 14 $((ph * 12 / 100 + 4)) "$bg" ||
    fail "the dot of the title's first \"i\" runs into its stem ($lang)"
  convert "$SHOTS/$lang-1-small.png" -crop "$((pw / 2))x$((ph / 8))+$bx+$by" +repage \
    -scale 800% "$SHOTS/$lang-2-title-enlarged.png"

  close_editor
done
echo "template bold title ok"
