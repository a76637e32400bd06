#!/bin/bash
# The engine's headless demo scene: a windmill and level content created by key.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$RIGRUN_ASSETS/scripts/demo.txt"
echo "$OUT" | grep -q "Demo finished." || fail "demo did not finish: $OUT"
grep -q "Failed to load asset with key: demo_level_2" "$D/rigrun.log" || fail "log file lacks the asset line"
rm -rf "$D"
echo ok
