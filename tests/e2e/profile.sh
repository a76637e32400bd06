#!/bin/bash
# The profile across launches: a first run sets name, avatar, flag and age in the profile panel
# and saves; the saved values are there after it ends, and a second run's main-menu badge shows
# them from the start.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/profile_set.txt"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
PREFS=$OUT
echo "$PREFS"
pref() { printf '%s\n' "$PREFS" | awk -F'\t' -v k="$1" '$1 == k { print $2 " " $3 }'; }
for want in "PlayerNames string Rosa" "PlayerAges int 3" "Avatars int 3" "Flags int 2" "Times int 1" "PlayerProfiles int 1"; do
  key=${want%% *}
  [ "$key $(pref "$key")" = "$want" ] || fail "$key is \"$(pref "$key")\", expected ${want#* }"
done
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene main --script "$SCRIPTS/profile_check.txt"
echo ok
