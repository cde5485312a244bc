# Replacing a document with unsaved changes asks first, as a user meets it:
# after a stroke, Ctrl+N shows "The document has unsaved changes."; Escape and
# Cancel keep the stroke; Save with the dialog cancelled keeps it too; Save
# with a path writes the project (the stroke in it) and then starts the new
# document; Don't save starts it at once. With nothing unsaved Ctrl+N asks
# nothing. With MORV_SCREENSHOT_DIR set the screenshot of the question is kept.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/lib/menu_steps.sh"
under_xvfb "$@"

install_stub_zenity
mkdir -p "$CONFIG_DIR"
echo '{"lang":"en"}' > "$CONFIG_DIR/settings.json"
start_traced_editor

QUESTION="The document has unsaved changes."
asking() { has "$QUESTION"; }
draw() {
  drag "$X" "$Y" $((X + 160)) $((Y + 40))
  strokes 1
}

wait_for '[[ -n "$(traced canvas)" && -n "$(window_origin)" ]] && has "Strokes : 0"'
read_canvas
X=$((ox + cx0 + (cx1 - cx0) / 3))
Y=$((oy + cy0 + (cy1 - cy0) / 2))
draw

# Escape and Cancel: the question goes, the stroke stays.
xdotool key ctrl+n
wait_for asking
wshot unsaved_question.png
xdotool key Escape
wait_for '! asking'
has "Strokes : 1" || fail "Escape replaced the document"
xdotool key ctrl+n
click "Cancel" "##unsaved"
wait_for '! asking'
has "Strokes : 1" || fail "Cancel replaced the document"

# Save, the dialog cancelled: nothing saved, nothing replaced.
answer ""
xdotool key ctrl+n
click "Save" "##unsaved"
wait_for '! asking'
(($(dialogs_asked) == 1)) || fail "Save did not open the save dialog"
wait_idle
has "Strokes : 1" || fail "a cancelled save let the document be replaced"

# Save with a path: written first, then the new document.
answer "$WORK/kept.json"
xdotool key ctrl+n
click "Save" "##unsaved"
wait_for 'has "Strokes : 0"'
[[ -s $WORK/kept.json ]] || fail "the project was not written"
grep -q '"points"' "$WORK/kept.json" || fail "the saved project lacks the stroke"
grep -q '"strokes": \[\]' "$WORK/kept.json" && fail "the saved project has no stroke"

# Nothing unsaved now: no question.
xdotool key ctrl+n
wait_idle
asking && fail "asked although nothing was changed"

# Don't save: replaced at once.
draw
xdotool key ctrl+n
click "Don't save" "##unsaved"
wait_for 'has "Strokes : 0"'
asking && fail "the question stayed"
(($(dialogs_asked) == 2)) || fail "Don't save opened a dialog"

close_editor
echo "unsaved prompt ok"
