#!/bin/bash
# Level 1 played twice by --autopilot in one data folder: each run logs its time at the
# completion, the first one is saved as the level's best under "best_stunts_1", and after the
# second the saved best is the lower of the two logged times. Before any run there is no best.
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
echo ok
