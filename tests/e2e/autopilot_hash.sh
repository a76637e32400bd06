#!/bin/bash
# The final-state hash of the headless summary line: two autopilot runs of the same level with
# the same seed end in the same state; pressing the boost control once along the way (the
# only difference) ends in another.
source "$(dirname "$0")/lib.sh"

# Prints the hash of one autopilot run of stunt level 1; extra arguments are passed on.
final_state() {
  local D
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --autopilot --seed 7 --data-dir "$D" --set-pref modeSelected=string:stunts \
    --scene game --level 1 "$@"
  grep -q "Autopilot: the level is complete" "$D/rigrun.log" || fail "the level was not completed: $(cat "$D/rigrun.log")"
  rm -rf "$D"
  echo "$OUT" | sed -n 's/.*, state \([0-9a-f]\{16\}\)$/\1/p'
}

A=$(final_state)
B=$(final_state)
echo "first $A, second $B"
[ -n "$A" ] || fail "no state in the summary line"
[ "$A" = "$B" ] || fail "two runs of the same input end in different states: $A, $B"
C=$(final_state --script "$SCRIPTS/autopilot_boost.txt")
echo "with one boost $C"
[ -n "$C" ] || fail "no state in the summary line of the boosted run"
[ "$C" != "$A" ] || fail "a boost along the way left the final state unchanged: $C"
echo ok
