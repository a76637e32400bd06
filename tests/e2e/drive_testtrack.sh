#!/bin/bash
# The truck of the test track, driven by its throttle control, clears the ramp and the jump;
# the run prints its speed and position once a second.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene testtrack --script "$SCRIPTS/drive_testtrack.txt"
echo "$OUT"
[ "$(echo "$OUT" | grep -c 'Truck VehicleController.speed = ')" -eq 16 ] || fail "expected 16 speed lines"
[ "$(echo "$OUT" | grep -c 'Truck position ')" -eq 16 ] || fail "expected 16 position lines"
if grep -q "Physics:" "$D/rigrun.log"; then fail "physics warnings: $(grep Physics: "$D/rigrun.log")"; fi
rm -rf "$D"
echo ok
