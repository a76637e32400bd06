#!/bin/bash
# A phone's safe area on the desktop: the menu's root keeps inside it and below the banner;
# a rectangle outside the screen is refused naming the flag. And the vibration setting: Long
# makes Home from the pause panel vibrate for 200 ms, Off not at all.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
S="$D/anchors.txt"
printf 'wait 0.1\nprint field Canvas UiRect.anchorMin\nprint field Canvas UiRect.anchorMax\n' >"$S"
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --safe-area 120,0,1800,1080 --script "$S"
printf '%s\n' "$OUT" | grep -q "Canvas UiRect.anchorMin = 0.0625 0$" || fail "lower anchor: $OUT"
printf '%s\n' "$OUT" | grep -q "Canvas UiRect.anchorMax = 1 0.861111" || fail "upper anchor: $OUT"

for bad in 0,0,5000,5000 100,0,0,1080 10,10 -1,0,100,100 a,b,c,d; do
  run_expect 2 "$RIGRUN" --headless --data-dir "$D" --scene main --safe-area "$bad" --frames 1
  printf '%s\n' "$ERR" | grep -q -- "--safe-area $bad" || fail "the error does not name the flag: $ERR"
done

for entry in "1 yes" "2 no"; do
  read -r SETTING FELT <<<"$entry"
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref modeSelected=string:stunts --set-pref Vibration=int:$SETTING \
    --set-pref VibrationValue=int:1 --scene game --level 1 --script "$SCRIPTS/pause_home.txt"
  if [ "$FELT" = yes ]; then
    grep -q "Vibrate: 200 ms" "$D/rigrun.log" || fail "Long vibration: no 200 ms vibration on Home"
  else
    ! grep -q "Vibrate:" "$D/rigrun.log" || fail "vibration Off still vibrated: $(grep Vibrate: "$D/rigrun.log")"
  fi
done
echo "safe area and vibration: ok"
