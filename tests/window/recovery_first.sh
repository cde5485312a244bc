# The recovery offer comes first. A start with a copy kept at the last close
# and no settings file yet (a first run, which opens New from template) shows
# the recovery question alone, its whole window uncovered; the template
# chooser opens only once the question is answered.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$STATE_DIR"
cp "$(dirname "$0")/recovery_seed.json" "$STATE_DIR/recovery-4242.json"
touch "$STATE_DIR/recovery-4242.json.clean-exit"
export LANG=fr_FR.UTF-8
unset LC_ALL LC_MESSAGES
start_traced_editor
KEPT="Des modifications non enregistrées ont été conservées à la dernière fermeture. Les restaurer ?"
RECOVERY="Récupération de session"
TEMPLATES="Nouveau depuis un modèle"

in_window() {
  awk -F'\t' -v l="$1" -v w="$2" '$2 == l && index($1, w) == 1 { f = 1 } END { exit !f }' \
    "$TRACE" 2> /dev/null
}
settled_traced "$KEPT" > /dev/null || fail "no recovery question"
settled_traced "Ignorer" > /dev/null || fail "no Discard button"
wait_idle
in_window "$RECOVERY" "$RECOVERY" || fail "the question is not in its window"
in_window "Avec contenu de départ" "$TEMPLATES" && fail "the template chooser opened over the recovery question"
settled_shot "$SHOTS/1-question.png" "$WIN"
click_settled "$WIN" "Ignorer"
poll 60 "! grep -q '$RECOVERY' '$TRACE'" || fail "the recovery window did not close"
wait_for 'in_window "Avec contenu de départ" "$TEMPLATES"'
[[ ! -e "$STATE_DIR/recovery-4242.json" ]] || fail "Discard left the copy"

"$SEND_CLOSE" "$WIN"
timeout 20 tail --pid="$PID" -f /dev/null || fail "still running after close"
wait "$PID" || fail "exit status $?"
echo "recovery first ok"
