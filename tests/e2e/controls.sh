#!/bin/bash
# Rebinding across launches: throttle's W becomes I in the controls panel of the main menu's
# settings; bindings.txt holds the change; the next launch drives stunt level 1 on I (and no
# longer on W); a wrong line added to the file is logged with its line and the rest still
# applies; reset to defaults brings W back and removes the file.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/controls_rebind.txt"
[ -f "$D/bindings.txt" ] || fail "no bindings.txt after the rebind"
cat "$D/bindings.txt"
grep -qx "throttle keys I Up" "$D/bindings.txt" || fail "bindings.txt lacks \"throttle keys I Up\""
[ "$(grep -vc '^#' "$D/bindings.txt")" -eq 1 ] || fail "bindings.txt holds more than the one change"

echo "reset keys R Bogus" >>"$D/bindings.txt"
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level 1 \
  --script "$SCRIPTS/controls_drive_i.txt"
echo "$OUT"
grep -qF "Controls: $D/bindings.txt:3: unknown control \"Bogus\"; line skipped" "$D/rigrun.log" ||
  fail "the wrong line was not logged with its line: $(grep Controls "$D/rigrun.log")"
MOVES=$(echo "$OUT" | awk '/ position /{n++; x[n]=$(NF-2); z[n]=$NF}
  END{if (n < 3) exit 1; printf "%.2f %.2f\n", sqrt((x[2]-x[1])^2 + (z[2]-z[1])^2), sqrt((x[3]-x[2])^2 + (z[3]-z[2])^2)}') ||
  fail "no positions"
echo "on W: ${MOVES% *} m, on I: ${MOVES#* } m"
awk -v w="${MOVES% *}" -v i="${MOVES#* }" 'BEGIN{exit !(w < 1 && i > 5)}' || fail "W still drives or I does not: $MOVES"

run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main \
  --script "$SCRIPTS/controls_reset.txt"
[ ! -e "$D/bindings.txt" ] || fail "bindings.txt is still there after the reset: $(cat "$D/bindings.txt")"
echo ok
