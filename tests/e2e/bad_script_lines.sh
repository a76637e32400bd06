#!/bin/bash
# Wrong script lines: each exits 2 with its file and line, whether the line is refused as the
# script is read or only when its step runs. A script that ends in a wait waits it out.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
# SCENE|LINE|MESSAGE: LINE is the script's second line (after a wait), MESSAGE what stderr says
# after "FILE:2: ".
n=0
while IFS='|' read -r scene line says; do
  [ -z "$scene" ] && continue
  n=$((n + 1))
  S="$D/script$n.txt"
  printf 'wait 0.1\n%s\nprint "never reached"\n' "$line" >"$S"
  run_expect 2 timeout 60 "$RIGRUN" --headless --data-dir "$D" --scene "$scene" --script "$S"
  echo "$ERR" | grep -qF -- "$S:2: $says" || fail "$line: expected \"$S:2: $says\", got: $ERR"
  echo "$OUT" | grep -q "never reached" && fail "$line: the run went on after the wrong line"
done <<'TABLE'
demo|press Jump|unknown control "Jump"
demo|release thrust|unknown control "thrust"
demo|wait 9223372036854.7|wait needs a number of seconds from 0 to 1e9
demo|place Windmill/Rotor 1e39 0 0|place needs numbers after the path
demo|call Windmill/Rotor Rotator Spin|Rotator has no operation "Spin"
demo|call Windmill/Rotor Rotator SetSpeed 1e39|SetSpeed takes a number within +-3.4e38
main|call Canvas/LevelSelectionPanel LevelsUiManager SelectLevelNo 1e300|SelectLevelNo takes a whole number
TABLE

# A folder is not a script.
run_expect 2 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$D"
echo "$ERR" | grep -qF "$D: is a folder, not a script" || fail "a folder as the script is not named: $ERR"

# The last step's wait is waited out: 1 s of 20 ms frames.
printf 'press throttle\nwait 1\n' >"$D/last_wait.txt"
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --script "$D/last_wait.txt"
echo "$OUT" | grep -q "^rigrun: 50 frames of 20 ms" || fail "the last wait was not waited out: $OUT"
echo ok
