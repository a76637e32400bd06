#!/bin/bash
# The headless demo that scripts/play runs on a machine without a display.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$RIGRUN_ASSETS/scripts/demo.txt"
echo "$OUT" | grep -q "Demo finished." || fail "demo did not finish: $OUT"
grep -q "Failed to load asset with key: demo_level_2" "$D/rigrun.log" || fail "log file lacks the asset line"
rm -rf "$D"
echo ok
