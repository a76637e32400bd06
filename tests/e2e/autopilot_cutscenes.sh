#!/bin/bash
# Each stunt level opens with its intro flyover, and the autopilot still finishes every level
# hands-off with its reward paid, whether the flyover plays out or is skipped. While it plays
# the truck is off, the HUD hidden, the skip button and the level's title card shown; the
# objectives come once, at its end: 6 to 8 s in when it plays out (slow motion included), 3 s
# after a skip, also one made in slow motion. A retry from the fail panel loads the level again
# and its flyover plays anew, started, ended and followed by the objectives once.
source "$(dirname "$0")/lib.sh"

# level  reward+bonus  task descriptions (|-separated)
LEVELS=(
  "1 600 Collect 5 coins|Smash 3 crates"
  "2 900 Smash 6 barrels"
  "3 1250 Collect 12 coins"
  "4 1550 Collect 8 coins|Smash 4 crates"
  "5 2000 Smash 10 crates|Collect 15 coins"
  "6 2600 Wreck 2 opponent trucks"
)

# check_run N PAY TASKS WHAT: the level was played to its end once, after one flyover.
check_run() {
  local N=$1 PAY=$2 TASKS=$3 WHAT=$4
  local LOG
  LOG=$(cat "$D/rigrun.log")
  [ "$(echo "$LOG" | grep -c "Cutscene started. Duration: [0-9.]* seconds")" -eq 1 ] ||
    fail "level $N $WHAT: not one cutscene start: $LOG"
  IFS='|' read -ra DESCS <<<"$TASKS"
  for desc in "${DESCS[@]}"; do
    [ "$(echo "$LOG" | grep -c "\] - $desc\$")" -eq 1 ] || fail "level $N $WHAT: the objectives were not built once: $LOG"
    echo "$LOG" | grep -q "Autopilot: Task Completed: $desc\$" || fail "level $N $WHAT: no completion of \"$desc\": $LOG"
  done
  echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "level $N $WHAT was not completed: $LOG"
  if echo "$LOG" | grep -q "\[warning\]\|\[error\]"; then fail "level $N $WHAT: $(echo "$LOG" | grep "\[warning\]\|\[error\]")"; fi
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t%d' "$N")" || fail "level $N $WHAT: progress not saved: $OUT"
  printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t%d' "$PAY")" || fail "level $N $WHAT: totalCash is not $PAY: $OUT"
}

# The state 1 s into the flyover.
during() {
  cat <<SCRIPT
wait 1
expect active Canvas/SkipButton
expect inactive Canvas/HUD
expect inactive Canvas/ObjectivesPanel
expect inactive Truck(copy)
expect active LevelAssets/StuntsLevel$1(copy)/Cutscene/Timeline/Camera
expect active LevelAssets/StuntsLevel$1(copy)/Cutscene/Timeline/TitleCard
SCRIPT
}
# The state once the objectives show.
after() {
  cat <<SCRIPT
expect inactive Canvas/SkipButton
expect inactive LevelAssets/StuntsLevel$1(copy)/Cutscene/Timeline
expect inactive Truck(copy)
SCRIPT
}

for entry in "${LEVELS[@]}"; do
  read -r N PAY TASKS <<<"$entry"
  # Played out: the objectives come between 6 and 8 s in.
  D=$(fresh_dir)
  { during "$N"; printf 'wait 5\nexpect inactive Canvas/ObjectivesPanel\nwait-until active Canvas/ObjectivesPanel 2\n'; after "$N"; } >"$D/watch.txt"
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref "stunts_LevelNo=int:$((N - 1))" \
    --set-pref modeSelected=string:stunts --scene game --level "$N" --script "$D/watch.txt"
  echo "level $N played out: $OUT"
  check_run "$N" "$PAY" "$TASKS" "played out"
  rm -rf "$D"

  # Skipped 1 s in (and level 4 also in its slow motion, 4.3 s in): the objectives 3 s later.
  for at in 1 $([ "$N" -eq 4 ] && echo 4.3); do
    D=$(fresh_dir)
    {
      during "$N"
      printf 'wait %s\nclick Canvas/SkipButton\nwait 0.1\nexpect active Canvas/CutsceneLoading\n' "$(awk -v a="$at" 'BEGIN{print a - 1}')"
      printf 'wait 2.8\nexpect inactive Canvas/ObjectivesPanel\nwait-until active Canvas/ObjectivesPanel 0.2\n'
      printf 'expect inactive Canvas/CutsceneLoading\n'
      after "$N"
    } >"$D/skip.txt"
    run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref "stunts_LevelNo=int:$((N - 1))" \
      --set-pref modeSelected=string:stunts --scene game --level "$N" --script "$D/skip.txt"
    echo "level $N skipped at $at s: $OUT"
    grep -q "Click at .* reached Canvas/SkipButton" "$D/rigrun.log" || fail "level $N: the skip click is not logged"
    check_run "$N" "$PAY" "$TASKS" "skipped at $at s"
    rm -rf "$D"
  done
done

# A retry: level 1 fails (the truck is lifted off the course), the fail panel's restart button
# loads it again, its flyover plays again and is skipped, and the autopilot finishes the level.
D=$(fresh_dir)
cat >"$D/retry.txt" <<'SCRIPT'
wait-until active Canvas/ObjectivesPanel 15
call Autopilot Autopilot StayAfterLevel
wait 4
place Truck(copy) 30 2 -50
wait-until active Canvas/LevelFailPanel 15
wait-until still Canvas/LevelFailPanel/Window/RestartButton
click Canvas/LevelFailPanel/Window/RestartButton
wait-until active Canvas/LoadingPanel 2
wait-until active Canvas/SkipButton 30
expect inactive Canvas/ObjectivesPanel
expect inactive Canvas/HUD
expect inactive Truck(copy)
wait 1
wait-until still Canvas/SkipButton
click Canvas/SkipButton
wait 2.9
expect inactive Canvas/ObjectivesPanel
wait-until active Canvas/ObjectivesPanel 0.2
wait-until active Canvas/LevelCompletePanel 120
wait 0.5
quit
SCRIPT
run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game \
  --level 1 --script "$D/retry.txt"
echo "retry: $OUT"
LOG=$(cat "$D/rigrun.log")
[ "$(echo "$LOG" | grep -c "Cutscene started. Duration: 6.8 seconds")" -eq 2 ] || fail "retry: not two cutscene starts: $LOG"
[ "$(echo "$LOG" | grep -c "\] - Collect 5 coins\$")" -eq 2 ] || fail "retry: the objectives were not built once a scene: $LOG"
[ "$(echo "$LOG" | grep -c "Click at .* reached Canvas/SkipButton")" -eq 1 ] || fail "retry: not one skip click: $LOG"
echo "$LOG" | grep -q "Autopilot: the level is failed" || fail "retry: the first run did not fail: $LOG"
echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "retry: the second run was not completed: $LOG"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t600')" || fail "retry: totalCash is not 600: $OUT"
rm -rf "$D"
echo ok
