#!/bin/bash
# Level 1 played twice by --autopilot in one data folder: each run logs its time at the
# completion, the first one is saved as the level's best under "best_stunts_1", and after the
# second the saved best is the lower of the two logged times. Before any run there is no best.
# Then every level once: the autopilot's time earns at least bronze by data/level_medals.json.
source "$(dirname "$0")/lib.sh"

D=$(fresh_dir)
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
if printf '%s\n' "$OUT" | grep -q "^best_"; then fail "a fresh folder has a best time: $OUT"; fi

TIMES=()
for run in 1 2; do
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level 1
  LOG=$(cat "$D/rigrun.log")
  echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "run $run: level 1 was not completed: $LOG"
  T=$(echo "$LOG" | sed -n 's/.*Level time: \([0-9.]*\) s.*/\1/p' | tail -1)
  [ -n "$T" ] || fail "run $run: no level time in the log: $LOG"
  TIMES+=("$T")
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  BEST=$(printf '%s\n' "$OUT" | awk -F'\t' '$1 == "best_stunts_1" && $2 == "float" { print $3 }')
  [ -n "$BEST" ] || fail "run $run: no best_stunts_1 saved: $OUT"
  WANT=$(printf '%s\n' "${TIMES[@]}" | sort -g | head -1)
  # The log shows hundredths: the saved best is within half of one of the lowest logged time.
  awk -v b="$BEST" -v w="$WANT" 'BEGIN { d = b - w; if (d < 0) d = -d; exit !(d <= 0.0051) }' ||
    fail "run $run: best_stunts_1 is $BEST, the lowest logged time is $WANT (${TIMES[*]})"
  echo "run $run: $T s, best $BEST"
done

for N in 1 2 3 4 5 6; do
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level "$N"
  T=$(sed -n 's/.*Level time: \([0-9.]*\) s.*/\1/p' "$D/rigrun.log" | tail -1)
  [ -n "$T" ] || fail "level $N: no level time in the log: $(cat "$D/rigrun.log")"
  BRONZE=$(python3 -c 'import json, sys
levels = json.load(open(sys.argv[1]))["fields"]["levels"]
print(next(l["bronze"] for l in levels if l["key"] == "stunts_level_" + sys.argv[2]))' "$RIGRUN_ASSETS/data/level_medals.json" "$N") ||
    fail "level $N: no medal times in data/level_medals.json"
  awk -v t="$T" -v b="$BRONZE" 'BEGIN { exit !(t <= b) }' || fail "level $N: the autopilot's $T s is over bronze ($BRONZE s)"
  echo "level $N: $T s, bronze at $BRONZE s"
done
echo ok
