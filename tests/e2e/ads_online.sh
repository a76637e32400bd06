#!/bin/bash
# Consent, remote configuration and the connectivity probe from the start scene, headless, with
# local web servers standing in for the remote configuration and the probed page.
. "$(dirname "$0")/lib.sh"

SERVERS=()
trap 'kill "${SERVERS[@]}" 2>/dev/null; rm -rf "$E2E_SCRATCH"' EXIT
WWW=$(fresh_dir)
echo '{"close_all_ads":true}' >"$WWW/remote.json"
# python's own file server on a free port, which it names on its first line.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$WWW" >"$WWW/server.log" 2>&1 &
SERVERS+=($!)
# A server answering 200 twice, then 500; and a socket that never answers.
cat >"$WWW/flaky.py" <<'PY'
import http.server, socket, sys
n = [0]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        n[0] += 1
        self.send_response(200 if n[0] <= 2 else 500); self.send_header('Content-Length', '0'); self.end_headers()
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
silent = socket.socket(); silent.bind(('127.0.0.1', 0)); silent.listen(8)
open(sys.argv[1] + '.part', 'w').write('%d %d\n' % (s.server_address[1], silent.getsockname()[1]))
import os; os.rename(sys.argv[1] + '.part', sys.argv[1])
s.serve_forever()
PY
python3 "$WWW/flaky.py" "$WWW/ports" &
SERVERS+=($!)
for _ in $(seq 100); do
  grep -q 'port [0-9]' "$WWW/server.log" 2>/dev/null && [ -f "$WWW/ports" ] && break
  sleep 0.05
done
PORT=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$WWW/server.log" | head -1)
read -r FLAKY SILENT <"$WWW/ports" || fail "the flaky server did not start"
[ -n "$PORT" ] || fail "the file server did not start: $(cat "$WWW/server.log")"

script() { local f; f=$(mktemp "$E2E_SCRATCH/script-XXXXXX"); printf '%s\n' "$@" >"$f"; echo "$f"; }
traced_calls() { grep '"kind":"call"' "$1/sdk-trace.jsonl" | grep -c "\"name\":\"$2\"" || true; }

# Offline: the consent update fails, the fetch fails, ads start anyway and the menu opens.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' --ads-config '{"reachability":"none"}' \
  --script "$(script 'wait 8' 'expect scene main' 'expect active Canvas/DailyRewardPanel')"
for line in "Consent Info Error: " "Fetch failed" "Fallback Applied: Ads Enabled"; do
  grep -qF "$line" "$D/rigrun.log" || fail "offline: no \"$line\" in the log"
done
[ "$(traced_calls "$D" InitializeSdk)" -eq 1 ] || fail "offline: MAX was not initialised"

# The kill switch from the remote configuration refuses every ad but the rewarded one.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' \
  --ads-config "{\"firebase\":{\"remoteConfigUrl\":\"http://127.0.0.1:$PORT/remote.json\"}}" \
  --script "$(script 'wait 8' 'call AdsManager AdsCalling showMrec' 'call AdsManager AdsCalling showInterstitialWithoutLoading' \
    'call AdsManager AdsCalling showAppOpen' 'call AdsManager AdsCalling showRewarded' 'wait 8')"
grep -qF "Remote Value Applied: disableAds = True" "$D/rigrun.log" || fail "kill switch: not applied"
grep -qF "RewardGrantedOnSucceeded" "$D/rigrun.log" || fail "kill switch: the rewarded ad was refused"
for call in ShowMRec ShowInterstitial ShowAppOpenAd; do
  [ "$(traced_calls "$D" $call)" -eq 0 ] || fail "kill switch: $call was called"
done

# Consent first: while the form is up nothing of the ads has started and the splash stays; the
# form closes by itself after 5 s, then MAX starts and AdMob 2 s after it.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' \
  --ads-config '{"consent":{"status":"Required","formCloseAfterSeconds":5}}' \
  --script "$(script 'wait 4.5' 'expect active AdSdk/Consent' 'expect inactive AdsManager' 'expect active Splash' \
    'wait 8' 'expect scene main' 'expect active Canvas/DailyRewardPanel')"
CLOSED=$(grep '"name":"FormDismissed"' "$D/sdk-trace.jsonl" | sed 's/.*"t_us":\([0-9]*\).*/\1/')
FIRST_AD=$(grep -E '"sdk":"(max|admob)"' "$D/sdk-trace.jsonl" | head -1 | sed 's/.*"t_us":\([0-9]*\).*/\1/')
[ -n "$CLOSED" ] && [ "$FIRST_AD" -ge "$CLOSED" ] || fail "consent: an ad SDK was called before the form closed"
MAX=$(grep '"name":"InitializeSdk"' "$D/sdk-trace.jsonl" | sed 's/.*"t_us":\([0-9]*\).*/\1/')
ADMOB=$(grep '"sdk":"admob".*"name":"Initialize"\|"name":"Initialize".*"sdk":"admob"' "$D/sdk-trace.jsonl" | head -1 |
  sed 's/.*"t_us":\([0-9]*\).*/\1/')
GAP=$((ADMOB - MAX))
[ "$GAP" -ge 1980000 ] && [ "$GAP" -le 2020000 ] || fail "consent: AdMob started $GAP us after MAX"

# The probe: true after the first 200, false once the server answers 500 (the third probe, at 10 s).
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" \
  --ads-config "{\"connectivity\":{\"probeUrl\":\"http://127.0.0.1:$FLAKY/\"}}" \
  --script "$(script 'wait 1' 'expect field InternetCheck InternetCheck.isNetAvailable true' 'wait 11' \
    'expect field InternetCheck InternetCheck.isNetAvailable false')"
# A silent server: each probe gives up after its 500 ms, so 20 s of play take a few seconds.
D=$(fresh_dir)
START=$(date +%s%N)
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" --seconds 20 \
  --ads-config "{\"connectivity\":{\"probeUrl\":\"http://127.0.0.1:$SILENT/\",\"timeoutMs\":500}}" \
  --script "$(script 'wait 19.9' 'expect field InternetCheck InternetCheck.isNetAvailable false')"
WALL_MS=$((($(date +%s%N) - START) / 1000000))
[ "$WALL_MS" -lt 8000 ] || fail "silent probe: $WALL_MS ms of wall time"

# +500 coins for a rewarded ad, once even when asked twice in one frame; while the coins are on
# their way the loading panel takes the taps (the daily calendar's Close among them).
for CALLS in 1 2; do
  D=$(fresh_dir)
  STEPS=('wait 6')
  for _ in $(seq $CALLS); do STEPS+=('call AdsVossel AdsVossel CoinsReward_Ads'); done
  STEPS+=('wait-until active AdsVossel/AdLoadingPanel 15' 'click Canvas/DailyRewardPanel/Window/CloseButton' 'wait 10'
    'expect active Canvas/DailyRewardPanel')
  run_expect 0 "$RIGRUN" --headless --data-dir "$D" --set-pref totalCash=int:100 --script "$(script "${STEPS[@]}")"
  grep -q 'reached AdsVossel/AdLoadingPanel' "$D/rigrun.log" || fail "coins: a tap went past the loading panel"
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  echo "$OUT" | grep -q $'^totalCash\tint\t600$' || fail "coins ($CALLS calls): $(echo "$OUT" | grep totalCash)"
done

echo "ads_online: ok"
