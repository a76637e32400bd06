#!/bin/bash
# Scripts drive a headless run: passing expectations exit 0, a wrong one exits 1 naming its
# line, a malformed line exits 2 naming its line.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$SCRIPTS/call_and_expect.txt"
echo "$OUT" | grep -q "^rigrun: .* frames of 20 ms" || fail "no summary line: $OUT"

run_expect 1 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$SCRIPTS/wrong_expect.txt"
echo "$ERR" | grep -q "wrong_expect.txt:4: expected Rotator.speed == 11, found 10" || fail "failure does not name line 4: $ERR"
echo "$OUT" | grep -q "never reached" && fail "the run went on after the failed expectation"

run_expect 2 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$SCRIPTS/bad_line.txt"
echo "$ERR" | grep -q 'bad_line.txt:2: unknown command "jump"' || fail "bad line not named: $ERR"
run_expect 2 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$D/none.txt"
rm -rf "$D"
echo ok
