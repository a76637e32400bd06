#!/bin/bash
# Time attack for players. The level selection's switch saves the challenge (pressed again it
# clears it), and level 1 then counts down from its time attack limit with the alerts, to the
# fail panel when nobody drives. Then every level in time attack on the autopilot: completed
# within its limit (timeAttackTime of the level's content), its best kept under the challenge's
# own key (with its own ghost), the normal best left alone.
source "$(dirname "$0")/lib.sh"

D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/menu_time_attack.txt"

D=$(fresh_dir)
for N in 1 2 3 4 5 6; do
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts \
    --set-pref "challengeSelected=string:time attack" --scene game --level "$N"
  LOG=$(cat "$D/rigrun.log")
  echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "level $N: not completed in time attack: $LOG"
  T=$(echo "$LOG" | sed -n 's/.*Level time: \([0-9.]*\) s.*/\1/p' | tail -1)
  LIMIT=$(python3 -c 'import json, sys
def find(o):
    if isinstance(o, dict):
        if "timeAttackTime" in o: return o["timeAttackTime"]
        o = list(o.values())
    if isinstance(o, list):
        for x in o:
            r = find(x)
            if r is not None: return r
print(find(json.load(open(sys.argv[1]))))' "$RIGRUN_ASSETS/prefabs/levels/stunts_level_$N.json")
  awk -v t="$T" -v l="$LIMIT" 'BEGIN { exit !(t > 0 && l > 0 && t < l) }' || fail "level $N: $T s is not within its $LIMIT s"
  [ -s "$D/ghosts/stunts_${N}_time_attack.ghost" ] || fail "level $N: no time attack ghost"
  echo "level $N: $T s of $LIMIT s"
done
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
for N in 1 2 3 4 5 6; do
  printf '%s\n' "$OUT" | grep -q "^best_stunts_${N}_time_attack	float	" || fail "level $N: no time attack best: $OUT"
done
if printf '%s\n' "$OUT" | grep -q "^best_stunts_[0-9]	"; then fail "a time attack run kept a normal best: $OUT"; fi
echo ok
