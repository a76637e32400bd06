#!/bin/bash
# A run killed with SIGKILL leaves every line it logged in rigrun.log, and the next run keeps
# that file as rigrun.1.log.
source "$(dirname "$0")/lib.sh"
# Strips the time stamp: "[2026-01-01 12:00:00.000] [info] text" -> "[info] text". The saved
# store's commit lines come from its writer thread, as many as its commits: they are left out.
messages() { sed 's/^\[[^]]*\] //' "$1" | grep -v '^\[debug\] Saved progress: saved through write'; }

# The menu, a click that loads a level, the level running: lines from each.
# A fresh start opens the daily-reward calendar first; the steps close it.
STEPS=$'wait-until active Canvas/DailyRewardPanel 2\nwait-until still Canvas/DailyRewardPanel/Window/CloseButton\nclick Canvas/DailyRewardPanel/Window/CloseButton\nwait 0.2\nwait-until still Canvas/MainMenuPanel/PlayButton\nclick Canvas/MainMenuPanel/PlayButton\nwait 0.1\nwait-until still Canvas/VehicleSelectionPanel/ContinueButton\nclick Canvas/VehicleSelectionPanel/ContinueButton\nwait 0.1\nwait-until still Canvas/ModeSelectionPanel/StuntButton\nclick Canvas/ModeSelectionPanel/StuntButton\nwait 0.1\nwait-until still Canvas/LevelSelectionPanel/Level1\nclick Canvas/LevelSelectionPanel/Level1\nwait 8\n'

# The reference: the same steps in a run that ends normally.
A=$(fresh_dir)
printf '%squit\n' "$STEPS" >"$A/steps.txt"
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$A" --script "$A/steps.txt"
WANT=$(messages "$A/rigrun.log")
N=$(printf '%s\n' "$WANT" | wc -l)
[ "$N" -ge 5 ] || fail "the reference run logged only $N lines"

# The same steps, then the level runs on (for hours of virtual time) until it is killed.
B=$(fresh_dir)
printf '%s' "$STEPS" >"$B/steps.txt"
"$RIGRUN" --headless --scene main --data-dir "$B" --script "$B/steps.txt" --seconds 1000000 >/dev/null 2>&1 &
PID=$!
for _ in $(seq 600); do
  # Counted without the store's commit lines, or they could fill the count before the steps' lines.
  [ -f "$B/rigrun.log" ] && [ "$(messages "$B/rigrun.log" | wc -l)" -ge "$N" ] && break
  kill -0 "$PID" 2>/dev/null || fail "the run ended before it was killed"
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null || fail "the run ended before it was killed"
kill -KILL "$PID"
wait "$PID"
[ $? -eq 137 ] || fail "the run was not killed"
GOT=$(messages "$B/rigrun.log")
[ "$(printf '%s\n' "$GOT" | head -n "$N")" = "$WANT" ] ||
  fail "the killed run's log is not the reference run's lines; got: $GOT; wanted: $WANT"
[ "$(tail -c 1 "$B/rigrun.log" | od -An -c | tr -d ' ')" = '\n' ] || fail "the killed run's log ends in a cut line"

# The next run in the same folder starts a fresh file and keeps the killed run's.
cp "$B/rigrun.log" "$B/killed.log"
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$B" --seconds 1
cmp -s "$B/killed.log" "$B/rigrun.1.log" || fail "rigrun.1.log is not the killed run's log"
grep -q "Click at" "$B/rigrun.log" && fail "the new run's log holds the killed run's lines"
echo ok
