#!/bin/bash
# The settings across launches: a first run sets music 0.55, frame rate 30, quality Low and
# vibration Off in the menu's settings panel; the saved values are the positions (and the HUD's
# vibration value 0); a second run's panel shows each choice; a window then keeps the saved
# 30 frames per second. The pause panel's settings panel closes on Escape before the pause does.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/settings_set.txt"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
PREFS=$OUT
echo "$PREFS"
pref() { printf '%s\n' "$PREFS" | awk -F'\t' -v k="$1" '$1 == k { print $2 " " $3 }'; }
for want in "musicVolume float 0.55" "fps int 0" "RenderQuality int 0" "Vibration int 2" "VibrationValue int 0"; do
  key=${want%% *}
  [ "$key $(pref "$key")" = "$want" ] || fail "$key is \"$(pref "$key")\", expected ${want#* }"
done
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/settings_check.txt"
# The saved frame rate applies at start-up unless --fps sets one for the run, which saves nothing.
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --frames 2
printf '%s\n' "$ERR" | grep -q "Target frame rate 30" || fail "the saved frame rate was not applied at start-up"
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --frames 2 --fps 60
if printf '%s\n' "$ERR" | grep -q "Target frame rate"; then fail "--fps 60 did not win over the saved frame rate"; fi
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'fps\tint\t0')" || fail "--fps changed the saved frame rate: $OUT"

# A small window (offscreen GL, quick to draw) at the saved 30 frames per second: at most 32 a
# second of real time.
if SDL_VIDEODRIVER=offscreen "$RIGRUN" --data-dir "$D" --scene main --frames 1 --no-sound --windowed 320x180 >/dev/null 2>&1; then
  run_expect 0 env SDL_VIDEODRIVER=offscreen "$RIGRUN" --data-dir "$D" --scene main --seconds 10 --no-sound --windowed 320x180
  echo "$OUT"
  line=$(printf '%s\n' "$OUT" | grep 'frames in a window')
  frames=$(printf '%s\n' "$line" | sed -E 's/^rigrun: ([0-9]+) frames.*/\1/')
  real=$(printf '%s\n' "$line" | sed -E 's/.* ([0-9.]+) s real time.*/\1/')
  awk -v f="$frames" -v r="$real" 'BEGIN { exit !(r > 0 && f / r <= 32) }' || fail "$frames frames in $real s: above 32 a second"
else
  echo "no offscreen GL here: the window's frame rate is not checked"
fi

D2=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D2" --set-pref modeSelected=string:stunts --scene game --level 1 \
  --script "$SCRIPTS/pause_settings.txt"
echo ok
