#!/bin/bash
# A fresh install played from the front door: no saved values beforehand, the menu's buttons
# lead to stunt level 1 (Play, the garage's Next, Stunt, Level 1), the autopilot plays it, and
# Home on the complete panel returns to the menu. Afterwards the mode and the progress are
# saved, level 2 is open (the script checks its button) and the coin bar shows the saved balance.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --scene main --autopilot --data-dir "$D" --script "$SCRIPTS/menu_play_level1.txt"
RUN_OUT=$OUT
echo "$RUN_OUT"
grep -q "Autopilot: the level is complete" "$D/rigrun.log" || fail "the autopilot did not complete level 1"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'modeSelected\tstring\tstunts')" || fail "modeSelected is not stunts: $OUT"
printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t1')" || fail "no stunts_LevelNo 1: $OUT"
cash=$(printf '%s\n' "$OUT" | awk -F'\t' '$1 == "totalCash" { print $3 }')
[ -n "$cash" ] && [ "$cash" -gt 0 ] || fail "level 1 paid nothing: $OUT"
shown=$(printf '%s\n' "$RUN_OUT" | sed -n 's/.*CoinBar\/CoinBox\/Coins Text.text = //p')
[ "$shown" = "$cash" ] || fail "the coin bar shows \"$shown\", the saved totalCash is $cash"
rm -rf "$D"
echo ok
