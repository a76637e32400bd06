#!/bin/bash
# A broken town layout stops free roam before it starts: rigrun exits 2 and names the file and
# the JSON pointer of what is wrong. The assets are the game's own, with data/town.json replaced.
source "$(dirname "$0")/lib.sh"
ASSETS=$(mktemp -d "$E2E_SCRATCH/assets-XXXXXX")
for entry in "$RIGRUN_ASSETS"/*; do
  [ "$(basename "$entry")" = data ] || ln -s "$entry" "$ASSETS/"
done
mkdir "$ASSETS/data"
for f in "$RIGRUN_ASSETS"/data/*; do ln -s "$f" "$ASSETS/data/"; done

check() {  # LAYOUT EXPECTED-MESSAGE
  rm -f "$ASSETS/data/town.json"
  printf '%s\n' "$1" > "$ASSETS/data/town.json"
  local D
  D=$(fresh_dir)
  RIGRUN_ASSETS="$ASSETS" run_expect 2 "$RIGRUN" --headless --data-dir "$D" \
    --set-pref "modeSelected=string:open world" --scene gameplay --seconds 2
  echo "$ERR" | grep -qF "$2" || fail "no \"$2\" in: $ERR"
}
check '{"grid": ["+-+", "|Q|", "+-+"]}' "data/town.json: /grid/1: unknown tile 'Q' at column 1"
check '{"grid": ["+-+", "|#|#", "+-+"]}' "data/town.json: /grid/1: a row of 4 tiles, the first has 3"
check '{"grid": ["+-+", "|#|", "+-+"], "walkers": {"count": 1, "loops": [[[0, 0], [0, 2], [1, 1]]]}}' \
  "data/town.json: /walkers/loops/0/2: [1, 1] is not on a road"
echo ok
