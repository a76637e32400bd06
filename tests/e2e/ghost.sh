#!/bin/bash
# The ghost of level 1's best run. The autopilot completes the level twice in one data folder:
# the first run saves its ghost; the second shows it, and at every second of the drive the ghost
# is where the first run's truck was at that moment (headless runs are deterministic); after
# the finish the ghost rests at its last pose, on the finish pad. The saved best is the first
# run's logged time. Then a damaged ghost file is ignored with one log line, and with ghosts
# switched off in the settings none shows. --print-files lists the ghost with the other files.
source "$(dirname "$0")/lib.sh"

D=$(fresh_dir)
PLAY=("$RIGRUN" --headless --autopilot --data-dir "$D" --set-pref modeSelected=string:stunts --scene game --level 1)

# Same frames in both runs: from the frame the autopilot starts the drive, a print a second.
script() {  # script OBJECT...: the positions of the objects every second, then at the complete panel
  local f="$D/$1.txt"
  {
    echo "wait-until active Canvas/ObjectivesPanel 60"
    echo "wait-until inactive Canvas/ObjectivesPanel 10"
    for s in $(seq 1 17); do
      echo "wait 1"
      for o in "$@"; do echo "print position \"$o\""; done
    done
    echo "wait-until active Canvas/LevelCompletePanel 30"
    for o in "$@"; do echo "print position \"$o\""; done
  } >"$f"
  echo "$f"
}
positions() { printf '%s\n' "$OUT" | awk -v o="$1" '$2 == o && $3 == "position" { print $4, $5, $6 }'; }

run_expect 0 "${PLAY[@]}" --script "$(script "Truck(copy)")"
FIRST=$(positions "Truck(copy)")
LOG=$(cat "$D/rigrun.log")
T=$(echo "$LOG" | sed -n 's/.*Level time: \([0-9.]*\) s (new best).*/\1/p')
[ -n "$T" ] || fail "run 1: no new best logged: $LOG"
END=$(echo "$LOG" | sed -n "s|.*Ghost: saved $D/ghosts/stunts_1.ghost (.*ending at \(.*\))|\1|p")
[ -n "$END" ] || fail "run 1: no ghost saved: $LOG"
[ -s "$D/ghosts/stunts_1.ghost" ] || fail "run 1: no ghost file"
if echo "$LOG" | grep -q "Ghost: replaying"; then fail "run 1: a ghost showed before any run was kept"; fi

run_expect 0 "${PLAY[@]}" --script "$(script Ghost "Truck(copy)")"
LOG=$(cat "$D/rigrun.log")
echo "$LOG" | grep -q "Ghost: replaying $D/ghosts/stunts_1.ghost" || fail "run 2: the ghost did not show: $LOG"
GHOST=$(positions Ghost)
[ "$(echo "$GHOST" | wc -l)" -eq 18 ] || fail "run 2: expected 18 ghost positions: $OUT"
# The ghost replays the first run's path: within 5 cm of its truck at each second (the print
# shows centimetres; between its poses a tenth of a second apart the ghost moves in a line).
paste -d' ' <(echo "$FIRST" | head -17) <(echo "$GHOST" | head -17) | awk '{
    d = sqrt(($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2); if (d > 0.05) { print NR": truck " $1","$2","$3" ghost " $4","$5","$6; bad = 1 } }
    END { exit bad }' || fail "run 2: the ghost left the first run's path"
# Its last pose is where the truck was at the completion, on the finish pad (16 m by 20 m
# around z = -255), while the truck itself rolls on a little.
paste -d' ' <(echo "$END") <(echo "$GHOST" | tail -1) | awk '{ exit !(($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2 < 1e-4) }' ||
  fail "run 2: the ghost ended at $(echo "$GHOST" | tail -1), the run at $END"
echo "$GHOST" | tail -1 | awk '{ exit !($1 >= -8 && $1 <= 8 && $3 >= -265 && $3 <= -245) }' ||
  fail "run 2: the ghost ended at $(echo "$GHOST" | tail -1), not on the finish pad"
# The best is the first run's time as its log gave it (the second was no faster).
run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
BEST=$(printf '%s\n' "$OUT" | awk -F'\t' '$1 == "best_stunts_1" { print $3 }')
awk -v b="$BEST" -v t="$T" 'BEGIN { d = b - t; if (d < 0) d = -d; exit !(d <= 0.0051) }' ||
  fail "best_stunts_1 is $BEST, the run logged $T s"

# A damaged ghost: ignored with one line, and the level plays as before.
head -c 200 "$D/ghosts/stunts_1.ghost" >"$D/cut" && mv "$D/cut" "$D/ghosts/stunts_1.ghost"
run_expect 0 "${PLAY[@]}"
LOG=$(cat "$D/rigrun.log")
[ "$(echo "$LOG" | grep -c "Ghost: ignoring $D/ghosts/stunts_1.ghost: damaged")" -eq 1 ] ||
  fail "a damaged ghost is not ignored with one line: $LOG"
echo "$LOG" | grep -q "Autopilot: the level is complete" || fail "with a damaged ghost the level was not completed"

# Ghosts switched off in the settings: the ghost kept by a new best (over a slow saved one)
# does not show.
rm -f "$D/ghosts/stunts_1.ghost"
run_expect 0 "${PLAY[@]}" --set-pref best_stunts_1=float:99
[ -s "$D/ghosts/stunts_1.ghost" ] || fail "a run beating the saved best kept no ghost"
run_expect 0 "${PLAY[@]}" --set-pref showGhost=int:0
if grep -q "Ghost: replaying" "$D/rigrun.log"; then fail "a ghost showed with ghosts switched off"; fi
# --print-files names the files to back up with their full paths; the bindings file once it exists.
cd "$E2E_SCRATCH" && REL=$(basename "$D")
run_expect 0 "$RIGRUN" --data-dir "$REL" --print-files
WANT=$(printf 'progress\t%s\nlog\t%s\nghost\t%s' "$D/prefs.db" "$D/rigrun.log" "$D/ghosts/stunts_1.ghost")
[ "$OUT" = "$WANT" ] || fail "--print-files gave: $OUT
expected: $WANT"
touch "$D/bindings.txt"
run_expect 0 "$RIGRUN" --data-dir "$D" --print-files
printf '%s\n' "$OUT" | grep -qx "bindings	$D/bindings.txt" || fail "--print-files leaves out the bindings: $OUT"
echo "ghost ok: $T s"
