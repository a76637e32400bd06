#!/bin/bash
# Paint and lights from a fresh start with 800 coins: the garage's PAINT button, paint 2 of the
# first truck bought for 500, its light 2 then shown as bought; Escape closes the purchase panel,
# then the customisation panel. Afterwards the balance is 300 and the shared unlock is saved.
# Each truck's prefab and garage model use the truck's own body and lamp materials.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --set-pref totalCash=int:800 --script "$SCRIPTS/paint_buy.txt"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
PREFS=$OUT
echo "$PREFS"
pref() { printf '%s\n' "$PREFS" | awk -F'\t' -v k="$1" '$1 == k { print $2 " " $3 }'; }
[ "$(pref totalCash)" = "int 300" ] || fail "totalCash is \"$(pref totalCash)\", expected int 300"
[ "$(pref UnlockedColor2)" = "int 1" ] || fail "UnlockedColor2 is \"$(pref UnlockedColor2)\", expected int 1"
TRUCKS="${RIGRUN_ASSETS:-$(dirname "$0")/../../assets}/prefabs/trucks"
for t in 0 1 2 3; do
  for f in "$TRUCKS/truck_$t.json" "$TRUCKS/display/truck_$t.json"; do
    grep -q "materials/truck_${t}_body.json" "$f" || fail "$f does not use truck ${t}'s body material"
    grep -q "materials/truck_${t}_lamp.json" "$f" || fail "$f has no lamps of truck ${t}'s own"
    if grep -q "lamp_amber" "$f"; then fail "$f still uses the shared lamp material"; fi
  done
done
echo ok
