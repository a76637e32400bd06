#!/bin/bash
# Buying and playing a truck from a fresh start with 3000 coins (the script does the clicking
# and checks the garage's captions and the truck that the level starts with); afterwards the
# saved balance is 3000 less the second truck's 2000, the second truck is the selected one and
# its purchase key holds 1.
source "$(dirname "$0")/lib.sh"
TRUCK1_KEY="DesertRat(copy)"  # the second truck's display model, whose name is its purchase key
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" --set-pref totalCash=int:3000 --script "$SCRIPTS/garage_buy_play.txt"
echo "$OUT"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
PREFS=$OUT
echo "$PREFS"
pref() { printf '%s\n' "$PREFS" | awk -F'\t' -v k="$1" '$1 == k { print $2 " " $3 }'; }
[ "$(pref totalCash)" = "int 1000" ] || fail "totalCash is \"$(pref totalCash)\", expected int 1000"
[ "$(pref selectedItemIndex)" = "int 1" ] || fail "selectedItemIndex is \"$(pref selectedItemIndex)\", expected int 1"
[ "$(pref "$TRUCK1_KEY")" = "int 1" ] || fail "the second truck's purchase key \"$TRUCK1_KEY\" is \"$(pref "$TRUCK1_KEY")\", expected int 1"
rm -rf "$D"
echo ok
