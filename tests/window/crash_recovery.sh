# A killed editor keeps its recovery copy, the next start offers it back as
# interrupted work, and Restore brings the document back and keeps it on
# disk as that editor's own copy; a clean exit with that unsaved document
# keeps it too, and the start after it says so instead of speaking of a
# crash. The first run's change is the restore of a seeded file in the
# shared place older editors used (480 × 320 with one stroke): the restore
# writes the document at once as the editor's own copy, in the compact form.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

CONFIG="$HOME/.config/morvantine"
STATE="$HOME/.local/state/morvantine"
mkdir -p "$CONFIG" "$STATE"
# Not a first run (the template window stays closed), in French whatever the locale.
echo '{"lang":"fr"}' > "$CONFIG/settings.json"
cp "$(dirname "$0")/recovery_seed.json" "$STATE/recovery.json"
# The one editor's own copy, named for its run; empty while there is none.
own_copy() {
  local copies=("$STATE"/recovery-*.json)
  [[ -e "${copies[0]}" ]] && echo "${copies[0]}"
}
written_compact() {
  RECOVERY=$(own_copy) && [[ -n "$RECOVERY" && $(wc -l < "$RECOVERY") -eq 0 ]] &&
    grep -q '"size":\[480,320\]' "$RECOVERY"
}
CRASHED="Morvantine ne s'est pas fermé normalement. Restaurer le document en cours au moment de l'interruption ?"
KEPT="Des modifications non enregistrées ont été conservées à la dernière fermeture. Les restaurer ?"
export MORV_UI_TRACE=$WORK/trace.txt

page_pixels() {
  convert "$1" -fill black +opaque "srgb(250,250,252)" -fill white -opaque "srgb(250,250,252)" \
    -format '%[fx:round(mean*w*h)]' info:
}

# First run: answer the question, then die without any clean-exit work.
start_editor "$WORK/err1.log"
settled_traced "$CRASHED" > /dev/null || fail "the first start does not speak of an interruption"
click_settled "$WIN" "Restaurer"
poll 45 written_compact || fail "the restored document was not written as the editor's own copy"
[[ -e "$STATE/recovery.json" ]] && fail "the restored shared copy stayed"
kill -9 "$PID"
wait "$PID" 2> /dev/null || true
grep -q '"size":\[480,320\]' "$RECOVERY" || fail "the recovery file lost the document"
FIRST=$RECOVERY

# Second run: the question is on the screen; Restore brings the document back.
rm -f "$MORV_UI_TRACE"
start_editor "$WORK/err2.log"
settled_traced "Récupération de session" > /dev/null || fail "no recovery window"
settled_traced "$CRASHED" > /dev/null || fail "a killed run is not called an interruption"
wait_idle
import -window "$WIN" "$WORK/question.png"
click_settled "$WIN" "Restaurer"
poll 60 "! grep -q 'Récupération de session' '$MORV_UI_TRACE'" || fail "the window did not close"
wait_idle
# The restored page shows fitted; at 100 % (Ctrl+0) it is the 480 × 320
# page (its edges may blend). The restore reads the file in the background:
# a zoom sent before the page is shown goes to the view it replaces.
page_shown() {
  import -window "$WIN" "$WORK/restored.png"
  page=$(page_pixels "$WORK/restored.png")
  (( page > 145000 ))
}
restored_at_100() { page_shown && (( page <= 153600 )); }
poll 30 page_shown || fail "the restored page is not shown"
input_until restored_at_100 xdotool key ctrl+0
# Kept as the second run's own copy; the first run's went once that held it.
poll 10 '[[ ! -e "$FIRST" ]] && written_compact' || fail "the restore did not keep the file"

# A clean exit with this never-saved document keeps it for the next start.
"$SEND_CLOSE" "$WIN"
status=0
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || status=$?
[[ $status -eq 0 ]] || { cat "$WORK/err2.log" >&2; fail "exit status $status"; }
grep -q '"size":\[480,320\]' "$RECOVERY" || fail "the clean exit dropped the unsaved document"
[[ -f "$RECOVERY.clean-exit" ]] || fail "the clean exit left no marker"

# Third run: the kept changes are offered as such, not as a crash; Discard
# drops them and the marker.
rm -f "$MORV_UI_TRACE"
start_editor "$WORK/err3.log"
settled_traced "$KEPT" > /dev/null || fail "the start after a clean exit does not say the changes were kept"
grep -qF "$CRASHED" "$MORV_UI_TRACE" && fail "a clean exit is called an interruption"
wait_idle
import -window "$WIN" "$WORK/kept.png"
if [[ -n "${MORV_SCREENSHOT_DIR:-}" ]]; then cp "$WORK/question.png" "$WORK/kept.png" "$MORV_SCREENSHOT_DIR"; fi
click_settled "$WIN" "Ignorer"
poll 60 '[[ ! -e "$RECOVERY" && ! -e "$RECOVERY.clean-exit" ]]' || fail "Discard left the file or its marker"
[[ -z "$(own_copy)" ]] || fail "a copy is left after Discard: $(own_copy)"
"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || fail "third run's exit status $?"
echo "crash recovery ok"
