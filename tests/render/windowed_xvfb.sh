#!/bin/bash
# rigrun in a real window under Xvfb, driven the way a player drives it: xdotool sends X key
# events (W held for a few seconds, then F12, F1 and F11) to the window, so they go through X,
# SDL's event queue and the game's key bindings exactly as a keyboard's would (a script's press
# would skip all of that, and cannot reach the front end's own keys). Checks that the truck moved
# forward, that F12 wrote a PNG screenshot into the data folder, and that F1 opened the
# inspector and F11 went fullscreen. Skipped (77) without xvfb-run or xdotool; scripts/test
# installs both.
set -u
fail() { echo "FAIL: $*" >&2; [ -f "${D:-}/err.txt" ] && cat "$D/err.txt" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
D=$(mktemp -d "${TMPDIR:-/tmp}/rigrun-xvfb-XXXXXX")
trap 'rm -rf "$D"' EXIT
export D

cat > "$D/drive.sh" <<'INNER'
set -u
"$RIGRUN" --windowed 960x540 --scene testtrack --data-dir "$D" --no-sound \
  --script "$HERE/windowed_drive.txt" >"$D/out.txt" 2>"$D/err.txt" &
pid=$!
wid=""
for _ in $(seq 1 150); do
  wid=$(xdotool search --name "Rig Run" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
if [ -z "$wid" ]; then kill "$pid" 2>/dev/null; echo "no window appeared" >&2; exit 3; fi
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1.5
xdotool keydown w
sleep 3.5
xdotool keyup w
xdotool key F12
sleep 0.3
xdotool key F1
sleep 0.3
xdotool key F11
wait "$pid"
INNER

xvfb-run -a -s "-screen 0 1280x800x24" bash "$D/drive.sh" || fail "the windowed run failed"
cat "$D/out.txt"
mapfile -t Z < <(grep -E '^t=[0-9.]+ Truck position ' "$D/out.txt" | awk '{print $6}')
[ "${#Z[@]}" -eq 2 ] || fail "expected two position lines, got ${#Z[@]}"
moved=$(awk -v a="${Z[0]}" -v b="${Z[1]}" 'BEGIN { print (b - a > 5) ? "yes" : "no" }')
[ "$moved" = yes ] || fail "the truck did not drive forward: z ${Z[0]} -> ${Z[1]}"
shot=$(ls "$D"/screenshot-*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "F12 wrote no screenshot into the data folder"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$shot is not a PNG"
grep -q "Screenshot saved to $shot" "$D/rigrun.log" || fail "no log line for the screenshot"
grep -q "Inspector open" "$D/rigrun.log" || fail "F1 did not open the inspector"
grep -q "Fullscreen on" "$D/rigrun.log" || fail "F11 did not switch to fullscreen"
echo "ok: the truck drove from z=${Z[0]} to z=${Z[1]}; F12 saved $(basename "$shot"); F1 and F11 answered"
