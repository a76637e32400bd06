#!/bin/bash
# Free roam end to end: the autopilot's tour of the town completes the level (each task's
# completion logged, no physics warning, at least 180 s simulated; the open-world progress and
# the reward plus bonus saved); one seed gives one final state; each weather choice runs; and a
# fresh install reaches the town from the menu and plays it again through the pause panel.
source "$(dirname "$0")/lib.sh"
OPEN="modeSelected=string:open world"

D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --autopilot --seed 3 --data-dir "$D" --set-pref "$OPEN" --scene gameplay
SUMMARY=$OUT
echo "$SUMMARY"
LOG=$(cat "$D/rigrun.log")
for task in "Collect 16 coins" "Smash 8 crates"; do
  echo "$LOG" | grep -q "Autopilot: Task Completed: $task" || fail "no completion of \"$task\": $LOG"
done
echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "free roam was not completed"
if echo "$LOG" | grep -q "Physics:"; then fail "physics warnings: $(echo "$LOG" | grep Physics:)"; fi
secs=$(echo "$SUMMARY" | sed -n 's/.* \([0-9.]*\) s simulated.*/\1/p')
awk -v s="$secs" 'BEGIN { exit !(s >= 180) }' || fail "only $secs s simulated"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'open world_LevelNo\tint\t1')" || fail "no open world_LevelNo 1: $OUT"
printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t1250')" || fail "totalCash is not 1000 + 250: $OUT"
HASH=$(echo "$SUMMARY" | sed -n 's/.*, state \([0-9a-f]\{16\}\)$/\1/p')

# The same seed again: the same final state.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --autopilot --seed 3 --data-dir "$D" --set-pref "$OPEN" --scene gameplay
AGAIN=$(echo "$OUT" | sed -n 's/.*, state \([0-9a-f]\{16\}\)$/\1/p')
[ -n "$HASH" ] && [ "$HASH" = "$AGAIN" ] || fail "one seed, two states: $HASH, $AGAIN"

# Every weather choice, a short run each.
for w in day night raining snowfall auto; do
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref "$OPEN" \
    --set-pref "weather_Selected=string:$w" --scene gameplay --seconds 20
  if grep -q "No object tagged" "$D/rigrun.log"; then fail "$w: $(grep 'No object tagged' "$D/rigrun.log")"; fi
done

# From the menu in a fresh folder, and Retry from the pause panel.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" --script "$SCRIPTS/menu_free_roam.txt"
echo ok
