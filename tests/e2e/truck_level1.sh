#!/bin/bash
# The player truck on stunt level 1. Over the same 3 s from the same start, pressing the boost
# control takes the truck measurably farther (measured from its positions, not its speed value).
# Turned onto its roof, it is back on all four wheels, its up axis within 25° of vertical, by 8 s.
source "$(dirname "$0")/lib.sh"

# The distance between the first two "position" lines of a run.
travelled() {
  echo "$1" | awk '/ position /{n++; x[n]=$(NF-2); y[n]=$(NF-1); z[n]=$NF}
    END{if (n < 2) exit 1; printf "%.2f\n", sqrt((x[2]-x[1])^2 + (y[2]-y[1])^2 + (z[2]-z[1])^2)}'
}
run_level1() {
  local D
  D=$(fresh_dir)
  run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level 1 \
    --script "$SCRIPTS/$1"
  LOG=$(cat "$D/rigrun.log")
  rm -rf "$D"
}

run_level1 truck_level1_plain.txt
echo "$OUT"
PLAIN=$(travelled "$OUT") || fail "no positions in the plain run"
run_level1 truck_level1_boost.txt
echo "$OUT"
BOOSTED=$(travelled "$OUT") || fail "no positions in the boosted run"
echo "plain $PLAIN m, boosted $BOOSTED m"
awk -v p="$PLAIN" -v b="$BOOSTED" 'BEGIN{exit !(p > 5 && b > p + 8)}' || fail "the boost did not carry the truck farther: $PLAIN m, $BOOSTED m"

run_level1 truck_level1_overturned.txt
echo "$OUT"
[ "$(echo "$LOG" | grep -c 'Vehicle is stuck! Consider resetting.')" -eq 1 ] || fail "expected one stuck reset"
# Up is forward x right, from the front-left, front-right and rear-left wheel mounts.
TILT=$(echo "$OUT" | awk '/ position /{n++; x[n]=$(NF-2); y[n]=$(NF-1); z[n]=$NF}
  END{if (n < 3) exit 1
    rx=x[2]-x[1]; ry=y[2]-y[1]; rz=z[2]-z[1]; fx=x[1]-x[3]; fy=y[1]-y[3]; fz=z[1]-z[3]
    ux=fy*rz-fz*ry; uy=fz*rx-fx*rz; uz=fx*ry-fy*rx
    c=uy/sqrt(ux*ux+uy*uy+uz*uz); printf "%.1f\n", atan2(sqrt(1-c*c), c)*57.29578}') || fail "no wheel positions"
echo "tilt $TILT degrees"
awk -v t="$TILT" 'BEGIN{exit !(t < 25)}' || fail "the truck is tilted $TILT degrees"
echo ok
