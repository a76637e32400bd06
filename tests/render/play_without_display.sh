#!/bin/bash
# scripts/play on a machine without a display falls back to a headless autopilot run. The
# README's windowed example must still run there: the flags that only mean something in a
# window are left out, with a note naming them, and the rest (the scene, --seconds) are kept.
set -u
fail() {
  echo "FAIL: $*" >&2
  [ -s "${D:-}/out.txt" ] && { echo "--- out.txt" >&2; cat "$D/out.txt" >&2; }
  exit 1
}
D=$(mktemp -d "${TMPDIR:-/tmp}/rigrun-play-XXXXXX")
trap 'rm -rf "$D"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY RIGRUN_BIN="$RIGRUN" "$PLAY" --scene testtrack --windowed 1920x1080 --fullscreen \
  --no-vsync --fps=30 --no-focus-pause --no-sound --screenshot "$D/shot.png" --seconds 2 >"$D/out.txt" 2>&1 ||
  fail "scripts/play exited with $?"
grep -q "No display here" "$D/out.txt" || fail "no note of the headless fallback"
note=$(grep "Left out" "$D/out.txt") || fail "no note of the flags left out"
for flag in "--windowed 1920x1080" --fullscreen --no-vsync --fps=30 --no-focus-pause --no-sound "--screenshot $D/shot.png"; do
  case "$note" in *"$flag"*) ;; *) fail "the note does not name $flag: $note" ;; esac
done
grep -q "2.000 s simulated" "$D/out.txt" || fail "--seconds 2 was not kept"
[ -e "$D/shot.png" ] && fail "a headless run wrote a screenshot"
echo "ok"
