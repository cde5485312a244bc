# The sandbox self-test through the real binary: its exact lines, the disk
# round trip in the per-user folder, and the report without HOME.
source "$(dirname "$0")/common.sh"
out=$(LC_ALL=C "$BIN" --sandbox-selftest extra-argument)
mapfile -t lines <<< "$out"
(( ${#lines[@]} == 5 )) || fail "${#lines[@]} lines: $out"
[[ "${lines[0]}" == "[sandbox-selftest] langue détectée : En" ]] || fail "${lines[0]}"
[[ "${lines[1]}" =~ ^\[sandbox-selftest\]\ polices\ système\ énumérées\ :\ ([0-9]+)$ ]] ||
  fail "${lines[1]}"
(( BASH_REMATCH[1] >= 1 )) || fail "no system font family"
[[ "${lines[2]}" =~ ^\[sandbox-selftest\]\ octets\ de\ police\ chargés\ :\ [0-9]+\ ok\ /\ [0-9]+\ échec\ \(sur\ [0-9]+\ testées\)$ ]] ||
  fail "${lines[2]}"
[[ "${lines[3]}" == "[sandbox-selftest] écriture/lecture disque (dossier utilisateur) : ok" ]] ||
  fail "${lines[3]}"
[[ "${lines[4]}" == "[sandbox-selftest] terminé." ]] || fail "${lines[4]}"
folder="$HOME/.config/morvantine"
[[ -d "$folder" && ! -e "$folder/sandbox-selftest.tmp" ]] || fail "temporary file left or folder gone"

for home in unset empty; do
  if [[ $home == unset ]]; then
    out=$(env -u HOME LC_ALL=C "$BIN" --sandbox-selftest)
  else
    out=$(HOME= LC_ALL=C "$BIN" --sandbox-selftest)
  fi
  grep -qx '\[sandbox-selftest\] écriture/lecture disque : ÉCHEC (HOME absent)' <<< "$out" ||
    fail "HOME $home: $out"
done
echo "self-test ok"
