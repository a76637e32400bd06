#!/bin/bash
# Stunt level 6, the opponents' arena, played hands-off by --autopilot in each of the four
# trucks: it rams the opponent trucks until two are wrecked (the task counts 1/2, then 2/2), the
# level completes, its progress is saved and reward + bonus paid. No warning or error on the way.
source "$(dirname "$0")/lib.sh"

for TRUCK in 0 1 2 3; do
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref "stunts_LevelNo=int:5" \
    --set-pref modeSelected=string:stunts --set-pref "selectedItemIndex=int:$TRUCK" --scene game --level 6 \
    --seconds 300
  echo "level 6, truck $TRUCK: $OUT"
  LOG=$(cat "$D/rigrun.log")
  echo "$LOG" | grep -q "Autopilot: driving .*(copy) at the opponents" || fail "truck $TRUCK: no hunt: $LOG"
  echo "$LOG" | grep -q "Object 0 is NULL" || fail "truck $TRUCK: the slots were not filled: $LOG"
  echo "$LOG" | grep -q "Autopilot: rammed Opponent[01](copy)" || fail "truck $TRUCK: no ram: $LOG"
  for n in 1 2; do
    echo "$LOG" | grep -q "Autopilot: Wreck 2 opponent trucks $n/2\$" || fail "truck $TRUCK: no count $n/2: $LOG"
  done
  echo "$LOG" | grep -q "Autopilot: Task Completed: Wreck 2 opponent trucks\$" || fail "truck $TRUCK: no completion: $LOG"
  echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "truck $TRUCK: level 6 was not completed: $LOG"
  if echo "$LOG" | grep -q "Physics:"; then fail "truck $TRUCK: physics warnings: $(echo "$LOG" | grep Physics:)"; fi
  if echo "$LOG" | grep -q "\[warning\]\|\[error\]"; then fail "truck $TRUCK: $(echo "$LOG" | grep "\[warning\]\|\[error\]")"; fi
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t6')" || fail "truck $TRUCK: progress not saved: $OUT"
  printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t2600')" || fail "truck $TRUCK: totalCash is not 2600: $OUT"
  rm -rf "$D"
done
echo ok
