# Shared helpers for the end-to-end tests.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every folder a test makes lives under one scratch folder, removed however the test ends.
E2E_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/rigrun-e2e-XXXXXX")
trap 'rm -rf "$E2E_SCRATCH"' EXIT
fresh_dir() { mktemp -d "$E2E_SCRATCH/run-XXXXXX"; }
# run_expect STATUS CMD...: runs CMD, keeps stdout in $OUT and stderr in $ERR, checks the exit status.
run_expect() {
  local want=$1; shift
  local o e
  o=$(mktemp "$E2E_SCRATCH/out-XXXXXX"); e=$(mktemp "$E2E_SCRATCH/err-XXXXXX")
  "$@" >"$o" 2>"$e"
  local got=$?
  OUT=$(cat "$o"); ERR=$(cat "$e"); rm -f "$o" "$e"
  [ "$got" -eq "$want" ] || fail "$* exited $got, expected $want; stderr: $ERR"
}
