#!/bin/bash
# A scene made only of data: a scripted click goes through the UI hit test at the button's
# place on screen and runs its operation; covered and locked buttons do nothing; a click on a
# hidden object fails the run, naming the line.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene uidemo --script "$SCRIPTS/ui_click.txt"
grep -q "Click at (1260, 540) reached Canvas/Cover" "$D/rigrun.log" || fail "the covered button's click did not stop at the cover"
grep -q "Click at (960, 540) reached Canvas/LockedButton" "$D/rigrun.log" || fail "the locked button did not catch its click"
grep -q "Click at (660, 540) reached Canvas/PlayButton" "$D/rigrun.log" || fail "the play button's click is not logged"

run_expect 1 "$RIGRUN" --headless --data-dir "$D" --scene uidemo --script "$SCRIPTS/ui_click_hidden.txt"
echo "$ERR" | grep -q "ui_click_hidden.txt:3: cannot click Canvas/Banner: it is inactive" || fail "hidden click not named: $ERR"
echo "$OUT" | grep -q "never reached" && fail "the run went on after the failed click"
rm -rf "$D"
echo ok
