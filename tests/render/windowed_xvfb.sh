#!/bin/bash
# rigrun in a real window under Xvfb, driven the way a player drives it: xdotool sends X key
# events (W held, then F12, F1 and F11) to the window, so they go through X, SDL's event queue
# and the game's key bindings exactly as a keyboard's would (a script's press would skip all of
# that, and cannot reach the front end's own keys). Checks that the truck moved forward, that
# F12 wrote a PNG screenshot into the data folder, and that F1 opened the inspector and F11 went
# fullscreen.
#
# Nothing here depends on how fast the machine draws: the driver holds W from the run's first
# position line to its second (4 s of the game's own time apart, however slowly frames come),
# and waits for the log lines of F12, F1 and F11 before it ends the run. The time limits are
# only there to turn a hang into a failure. Skipped (77) only when Xvfb is not installed or
# cannot start; scripts/test installs it and xdotool.
set -u
fail() {
  echo "FAIL: $*" >&2
  for f in out.txt err.txt; do [ -s "${D:-}/$f" ] && { echo "--- $f" >&2; cat "$D/$f" >&2; }; done
  exit 1
}
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/test installs it)"
D=$(mktemp -d "${TMPDIR:-/tmp}/rigrun-xvfb-XXXXXX")
xvfb="" game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$D"
}
trap cleanup EXIT

# waits_for SECONDS FILE PATTERN: until FILE has a line matching PATTERN (extended regex).
waits_for() {
  local end=$((SECONDS + $1))
  until grep -qE "$3" "$2" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && return 1
    [ -n "$game" ] && ! kill -0 "$game" 2>/dev/null && ! grep -qE "$3" "$2" 2>/dev/null && return 1
    sleep 0.1
  done
}

# A private X server on a free display number, which it reports itself once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$D/display" 2>"$D/xvfb.txt" &
xvfb=$!
if ! waits_for 30 "$D/display" '^[0-9]+$'; then
  echo "SKIP: Xvfb did not start: $(tail -3 "$D/xvfb.txt")"
  exit 77
fi
export DISPLAY=":$(cat "$D/display")"

"$RIGRUN" --windowed 960x540 --scene testtrack --data-dir "$D" --no-sound \
  --script "$HERE/windowed_drive.txt" >"$D/out.txt" 2>"$D/err.txt" &
game=$!
position='^t=[0-9.]+ Truck position '
waits_for 120 "$D/out.txt" "$position" || fail "the run printed no first position"
wid=$(xdotool search --name "Rig Run" 2>/dev/null | head -1)
[ -n "$wid" ] || fail "no window named Rig Run"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool keydown w
lines() { grep -cE "$position" "$D/out.txt"; }
early=$(lines)
end=$((SECONDS + 120))
until [ "$(lines)" -ge 2 ] || [ "$SECONDS" -ge "$end" ] || ! kill -0 "$game" 2>/dev/null; do sleep 0.1; done
xdotool keyup w
[ "$early" -lt 2 ] || fail "W went down only after the second position line"
[ "$(grep -cE "$position" "$D/out.txt")" -ge 2 ] || fail "the run ended before its second position"
xdotool key F12 key F1 key F11
waits_for 60 "$D/err.txt" 'Screenshot saved to ' || fail "F12 saved no screenshot"
waits_for 30 "$D/err.txt" 'Inspector open' || fail "F1 did not open the inspector"
waits_for 30 "$D/err.txt" 'Fullscreen on' || fail "F11 did not switch to fullscreen"
# SDL turns SIGTERM into a quit request: the run ends the way closing the window ends it.
kill -TERM "$game"
wait "$game"
rc=$?
game=""
[ "$rc" -eq 0 ] || fail "the windowed run ended with status $rc"
cat "$D/out.txt"

mapfile -t Z < <(grep -E "$position" "$D/out.txt" | awk '{print $6}')
[ "${#Z[@]}" -eq 2 ] || fail "expected two position lines, got ${#Z[@]}"
moved=$(awk -v a="${Z[0]}" -v b="${Z[1]}" 'BEGIN { print (b - a > 5) ? "yes" : "no" }')
[ "$moved" = yes ] || fail "the truck did not drive forward: z ${Z[0]} -> ${Z[1]}"
shot=$(ls "$D"/screenshot-*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "F12 wrote no screenshot into the data folder"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$shot is not a PNG"
grep -q "Screenshot saved to $shot" "$D/rigrun.log" || fail "no log line for the screenshot"
echo "ok: the truck drove from z=${Z[0]} to z=${Z[1]}; F12 saved $(basename "$shot"); F1 and F11 answered"
