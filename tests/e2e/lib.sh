# Shared helpers for the end-to-end tests.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
fresh_dir() { mktemp -d "${TMPDIR:-/tmp}/rigrun-e2e-XXXXXX"; }
# run_expect STATUS CMD...: runs CMD, keeps stdout in $OUT and stderr in $ERR, checks the exit status.
run_expect() {
  local want=$1; shift
  local o e
  o=$(mktemp); e=$(mktemp)
  "$@" >"$o" 2>"$e"
  local got=$?
  OUT=$(cat "$o"); ERR=$(cat "$e"); rm -f "$o" "$e"
  [ "$got" -eq "$want" ] || fail "$* exited $got, expected $want; stderr: $ERR"
}
