#!/bin/bash
# Each stunt level played hands-off by --autopilot from a fresh folder whose progress says the
# level before it was the last one finished: the course's own coins, props and finish line
# count every task (no script calls anything), the level completes, its progress is saved and
# reward + bonus paid; the log shows each task's completion text. A truck that falls off the
# course lands in the fail zone under it: the fail panel shows, nothing is paid.
source "$(dirname "$0")/lib.sh"

# level  reward+bonus  task descriptions (|-separated)
LEVELS=(
  "1 600 Collect 5 coins|Smash 3 crates"
  "2 900 Smash 6 barrels"
  "3 1250 Collect 12 coins"
  "4 1550 Collect 8 coins|Smash 4 crates"
  "5 2000 Smash 10 crates|Collect 15 coins"
)
for entry in "${LEVELS[@]}"; do
  read -r N PAY TASKS <<<"$entry"
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref "stunts_LevelNo=int:$((N - 1))" \
    --set-pref modeSelected=string:stunts --scene game --level "$N"
  echo "level $N: $OUT"
  LOG=$(cat "$D/rigrun.log")
  echo "$LOG" | grep -q "Autopilot: driving Truck(copy) along [0-9]* route points" || fail "level $N: no drive: $LOG"
  IFS='|' read -ra DESCS <<<"$TASKS"
  for desc in "${DESCS[@]}"; do
    echo "$LOG" | grep -q "Autopilot: Task Completed: $desc\$" || fail "level $N: no completion of \"$desc\": $LOG"
  done
  echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "level $N was not completed: $LOG"
  if echo "$LOG" | grep -q "Physics:"; then fail "level $N: physics warnings: $(echo "$LOG" | grep Physics:)"; fi
  if echo "$LOG" | grep -q "\[warning\]\|\[error\]"; then fail "level $N: $(echo "$LOG" | grep "\[warning\]\|\[error\]")"; fi
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t%d' "$N")" || fail "level $N: progress not saved: $OUT"
  printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t%d' "$PAY")" || fail "level $N: totalCash is not $PAY: $OUT"
  rm -rf "$D"
done

D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game \
  --level 1 --script "$SCRIPTS/autopilot_fall.txt"
grep -q "Autopilot: the level is failed" "$D/rigrun.log" || fail "no fail after the fall: $(cat "$D/rigrun.log")"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
if printf '%s\n' "$OUT" | grep -q "totalCash\|stunts_LevelNo"; then fail "a failed level paid or counted: $OUT"; fi
rm -rf "$D"

# Objectives closed by the player first: the autopilot still drives the level to its end.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game \
  --level 1 --script "$SCRIPTS/autopilot_player_starts.txt"
grep -q "Autopilot: the objectives were closed; taking the wheel" "$D/rigrun.log" || fail "no take-over: $(cat "$D/rigrun.log")"
grep -q "Autopilot: the level is complete" "$D/rigrun.log" || fail "not completed after the player's start: $(cat "$D/rigrun.log")"
rm -rf "$D"
echo ok
