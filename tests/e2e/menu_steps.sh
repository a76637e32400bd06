#!/bin/bash
# The script steps the menus' tests need, in the real program: mouse drags and moves,
# wait-until, expect log and expect scene pass on the UI demo; a wait-until that times out and a
# wrong expectation fail with status 1, wrong lines with status 2, each naming file and line.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene uidemo --script "$SCRIPTS/menu_steps.txt"
echo "$OUT" | grep -q "menu steps done" || fail "the script did not reach its end: $OUT"

# STATUS|LINE|MESSAGE: LINE is the script's second line (after a wait), MESSAGE what stderr says
# after "FILE:2: ".
n=0
while IFS='|' read -r status line says; do
  [ -z "$status" ] && continue
  n=$((n + 1))
  S="$D/script$n.txt"
  printf 'wait 0.1\n%s\nprint "never reached"\n' "$line" >"$S"
  run_expect "$status" timeout 60 "$RIGRUN" --headless --data-dir "$D" --scene uidemo --script "$S"
  echo "$ERR" | grep -qF -- "$S:2: $says" || fail "$line: expected \"$S:2: $says\", got: $ERR"
  echo "$OUT" | grep -q "never reached" && fail "$line: the run went on after line 2"
done <<'TABLE'
1|wait-until inactive Canvas/Label 0.3|Canvas/Label did not become inactive within 0.3 s
1|wait-until inactive Canvas/Nothing 0.2|Canvas/Nothing did not become inactive within 0.2 s (there is no such object)
1|expect scene main|expected the scene "main", found "uidemo"
1|expect log "reached Canvas/PlayButton"|no line containing "reached Canvas/PlayButton" was logged since the script started
2|wait-until active Canvas/Banner soon|wait-until needs a timeout in seconds from 0 to 1e9
2|drag 0,0 10,10|usage: drag X1,Y1 X2,Y2 SECONDS
2|move 1921,0|1921,0 is off the 1920x1080 screen
2|wheel up|wheel needs a number within +-3.4e38
TABLE
echo ok
