#!/bin/bash
# Bad flags: each exits 2 with one message that names the flag, before any run starts.
source "$(dirname "$0")/lib.sh"
D=$(fresh_dir)
RUN="--scene demo --data-dir $D"
# FLAG|ARGS...: the flag the message must name, then the arguments (split on spaces; '' is an
# empty argument).
while IFS='|' read -r flag args; do
  [ -z "$flag" ] && continue
  eval "set -- $args"
  run_expect 2 env XDG_DATA_HOME="$D/default" timeout 20 "$RIGRUN" --headless "$@"
  echo "$ERR" | grep -q -- "^rigrun: $flag" || fail "$args: the message does not name $flag: $ERR"
  [ "$(echo "$ERR" | grep -c '^rigrun:')" -eq 1 ] || fail "$args: not one message: $ERR"
done <<TABLE
--frame-ms|$RUN --frame-ms nan
--frame-ms|$RUN --frame-ms inf
--frame-ms|$RUN --frame-ms 0.01
--seconds|$RUN --seconds nan
--seconds|$RUN --seconds 1e13
--seconds|$RUN --seconds 1e300
--seconds|$RUN --seconds -1
--frames|$RUN --frames 1e13
--frames|$RUN --frames -1
--fps|$RUN --fps nan
--level: must be a whole number from 1|$RUN --level 0
--level: must be a whole number from 1|$RUN --level 1e300
--level 9: data/levels.json has no stunts level 9|--data-dir $D --set-pref modeSelected=string:stunts --scene game --autopilot --level 9
--data-dir|--scene demo --data-dir '' --frames 1
TABLE
# The same flags in range still run.
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --scene demo --frame-ms 1000 --seconds 2 --level 1
echo "$OUT" | grep -q "^rigrun: 2 frames of 1000 ms" || fail "in-range flags did not run: $OUT"
echo ok
