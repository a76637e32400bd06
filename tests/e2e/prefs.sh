#!/bin/bash
# Saved values written by one process are printed by the next; bad values are refused.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --data-dir "$D" --set-pref totalCash=int:5 --set-pref "modeSelected=string:open world" --print-prefs
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
[ "$OUT" = "$(printf 'modeSelected\tstring\topen world\ntotalCash\tint\t5')" ] || fail "unexpected prefs: $OUT"
printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t5')" || fail "no totalCash line"

run_expect 2 "$RIGRUN" --data-dir "$D" --set-pref totalCash=integer:5
echo "$ERR" | grep -q 'unknown kind "integer"' || fail "no clear message: $ERR"
run_expect 2 "$RIGRUN" --data-dir "$D" --set-pref totalCash=int:five
run_expect 2 "$RIGRUN" --data-dir "$D" --set-pref totalCash=int:99999999999
run_expect 2 "$RIGRUN" --data-dir "$D" --set-pref noequals
run_expect 2 "$RIGRUN" --data-dir "$D" --set-pref masterVolume=float:nan
# Nothing of the refused runs reached the store.
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t5')" || fail "totalCash changed: $OUT"
run_expect 2 "$RIGRUN" --headless --data-dir "$D" --scene nowhere --seconds 1
echo "$ERR" | grep -q 'no scene named "nowhere"' || fail "no clear message for a missing scene: $ERR"
run_expect 2 "$RIGRUN" --frames -3
rm -rf "$D"
echo ok
