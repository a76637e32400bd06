#!/bin/bash
# Stunt level 1 played in the gameplay scene from a fresh install: objectives, a drive over the
# first jump, the tasks reported, the complete panel; the progress and the pay are saved; the
# next button loads level 2. The menu starts a chosen open stunt level.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level 1 \
  --script "$SCRIPTS/stunt_level1.txt"
echo "$OUT"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
printf '%s\n' "$OUT" | grep -qx "$(printf 'stunts_LevelNo\tint\t1')" || fail "no stunts_LevelNo 1: $OUT"
printf '%s\n' "$OUT" | grep -qx "$(printf 'totalCash\tint\t600')" || fail "totalCash is not 500 + 100: $OUT"
printf '%s\n' "$OUT" | grep -qx "$(printf 'Level\tint\t1')" || fail "the next level did not count: $OUT"
if grep -q "Physics:" "$D/rigrun.log"; then fail "physics warnings: $(grep Physics: "$D/rigrun.log")"; fi
rm -rf "$D"

D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref stunts_LevelNo=int:2 --scene main \
  --script "$SCRIPTS/menu_level3.txt"
grep -q "Click at .* reached Canvas/LevelSelectionPanel/Level3" "$D/rigrun.log" || fail "the level button's click is not logged"
rm -rf "$D"
echo ok
