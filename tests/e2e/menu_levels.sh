#!/bin/bash
# Every stunt level reached from the front door: progress says the level before it was the last
# one finished (no mode preset), the menu's buttons lead to that level's button, and the
# autopilot plays it to the end with its reward paid. Then the quit panel: Yes ends the program
# with status 0 at once, though the script still has a long wait ahead.
source "$(dirname "$0")/lib.sh"

LEVELS=("1 600" "2 900" "3 1250" "4 1550" "5 2000" "6 2600")
for entry in "${LEVELS[@]}"; do
  read -r N PAY <<<"$entry"
  D=$(fresh_dir)
  S="$D/to_level.txt"
  cat >"$S" <<SCRIPT
wait-until active Canvas/DailyRewardPanel 2
wait-until still Canvas/DailyRewardPanel/Window/CloseButton
click Canvas/DailyRewardPanel/Window/CloseButton
wait-until active Canvas/MainMenuPanel 2
wait 0.5
wait-until still Canvas/MainMenuPanel/PlayButton
click Canvas/MainMenuPanel/PlayButton
wait-until active Canvas/VehicleSelectionPanel 2
wait-until still Canvas/VehicleSelectionPanel/ContinueButton
click Canvas/VehicleSelectionPanel/ContinueButton
wait-until active Canvas/ModeSelectionPanel 2
wait-until still Canvas/ModeSelectionPanel/StuntButton
click Canvas/ModeSelectionPanel/StuntButton
wait-until active Canvas/LevelSelectionPanel 2
wait-until still Canvas/LevelSelectionPanel/Level$N
click Canvas/LevelSelectionPanel/Level$N
wait-until active Canvas/ObjectivesPanel 30
expect scene game
expect field LevelManager LevelManager.currentLevelIndex $N
SCRIPT
  run_expect 0 "$RIGRUN" --headless --scene main --autopilot --data-dir "$D" --set-pref "stunts_LevelNo=int:$((N - 1))" \
    --script "$S"
  grep -q "Autopilot: the level is complete" "$D/rigrun.log" || fail "level $N from the menu was not completed"
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t%d' "$N")" || fail "level $N: progress not saved: $OUT"
  printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t%d' "$PAY")" || fail "level $N: totalCash is not $PAY: $OUT"
  echo "level $N from the menu: ok"
done

D=$(fresh_dir)
S="$D/quit.txt"
cat >"$S" <<'SCRIPT'
wait-until active Canvas/DailyRewardPanel 2
wait-until still Canvas/DailyRewardPanel/Window/CloseButton
click Canvas/DailyRewardPanel/Window/CloseButton
wait-until active Canvas/MainMenuPanel 2
wait 0.5
wait-until still Canvas/MainMenuPanel/QuitButton
click Canvas/MainMenuPanel/QuitButton
wait-until active Canvas/QuitPanel 2
wait-until still Canvas/QuitPanel/Window/NoButton
click Canvas/QuitPanel/Window/NoButton
wait-until active Canvas/MainMenuPanel 2
press back
wait 0.1
release back
wait-until active Canvas/QuitPanel 2
wait-until still Canvas/QuitPanel/Window/YesButton
click Canvas/QuitPanel/Window/YesButton
wait 30
expect active "no such object: the program should have ended"
SCRIPT
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" --script "$S"
secs=$(printf '%s\n' "$OUT" | sed -n 's/.* \([0-9.]*\) s simulated.*/\1/p')
awk -v s="$secs" 'BEGIN { exit !(s != "" && s < 5) }' || fail "the quit took $secs s of game time: $OUT"
echo ok
