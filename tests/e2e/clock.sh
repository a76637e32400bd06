#!/bin/bash
# The wall clock: --clock starts it at a local time before the first scene, it runs with the
# run's (virtual) time, and a script's clock step moves it forward; each says so in the log.
# Bad text for either exits 2 naming the flag or the script line.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)

cat >"$D/clock.txt" <<'SCRIPT'
expect log "Wall clock: set to 2026-03-01 10:00:00"
wait 2
clock +30:00:00
expect log "Wall clock: moved to 2026-03-02 16:00:02"
wait 1
clock +49:00:00
expect log "Wall clock: moved to 2026-03-04 17:00:03"
SCRIPT
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --clock "2026-03-01 10:00:00" --script "$D/clock.txt"
grep -qF "Wall clock: moved to 2026-03-04 17:00:03" "$D/rigrun.log" || fail "the log file lacks the last move"

# One second off is a failed expectation: the lines give the clock's exact reading.
sed 's/16:00:02/16:00:03/' "$D/clock.txt" >"$D/late.txt"
run_expect 1 "$RIGRUN" --headless --data-dir "$D" --scene demo --clock "2026-03-01 10:00:00" --script "$D/late.txt"
echo "$ERR" | grep -qF "late.txt:4: no line containing \"Wall clock: moved to 2026-03-02 16:00:03\"" ||
  fail "the late time was not refused at line 4: $ERR"

# Bad --clock text: one message naming the flag, before any run starts.
for text in "2026-02-29 10:00:00" "2026-03-01T10:00:00" "2026-03-01 10:00" "2026-03-01 10:00:00 " "" "now"; do
  run_expect 2 timeout 20 "$RIGRUN" --headless --data-dir "$D" --scene demo --clock "$text"
  [ "$ERR" = "rigrun: --clock: expected a local time as YYYY-MM-DD HH:MM:SS" ] ||
    fail "--clock \"$text\": expected the one message naming --clock, got: $ERR"
done

# A bad amount is a wrong line, found as the script is read: nothing of it runs.
for amount in "+1:00:00" "+01:60:00" "01:00:00" "+277778:00:00"; do
  printf 'print "started"\nclock %s\n' "$amount" >"$D/bad.txt"
  run_expect 2 timeout 20 "$RIGRUN" --headless --data-dir "$D" --scene demo --clock "2026-03-01 10:00:00" \
    --script "$D/bad.txt"
  echo "$ERR" | grep -qF "$D/bad.txt:2: clock needs an amount +HH:MM:SS" || fail "clock $amount: line 2 not named: $ERR"
  echo "$OUT" | grep -q "started" && fail "clock $amount: the script ran before its wrong line was found"
done
echo ok
