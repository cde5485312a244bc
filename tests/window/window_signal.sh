# A terminated editor dies by the signal, without the clean-exit work: the
# recovery file stays for the next start.
source "$(dirname "$0")/common.sh"
under_xvfb "$@"

mkdir -p "$HOME/.local/state/morvantine"
echo '{}' > "$HOME/.local/state/morvantine/recovery.json"
start_editor
kill -TERM "$PID"
status=0
wait "$PID" || status=$?
[[ $status -eq 143 ]] || fail "exit status $status, not killed by SIGTERM"
[[ -e "$HOME/.local/state/morvantine/recovery.json" ]] ||
  fail "the recovery file was removed"
echo "signal ok"
