#!/bin/bash
# The ad manager from the start scene, headless, with the stand-ins' trace.
. "$(dirname "$0")/lib.sh"

# Traced lines of one kind and name.
traced() { grep -c "\"kind\":\"$1\".*\"name\":\"$2\"" "$3/sdk-trace.jsonl" || true; }

# Two rewarded taps with two reward notices: one grant, one refusal.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' \
  --ads-config '{"max":{"formats":{"rewarded":{"rewardNotices":2}}}}' --script "$SCRIPTS/ads_rewarded_twice.txt"
[ "$(grep -c 'RewardGrantedOnSucceeded$' "$D/rigrun.log")" -eq 1 ] || fail "not one RewardGrantedOnSucceeded"
! grep -q 'RewardGrantedOnFailed' "$D/rigrun.log" || fail "a failed grant was logged"
[ "$(grep -c 'Ad request ignored' "$D/rigrun.log")" -eq 1 ] || fail "not one refused request"
[ "$(traced notify ReceivedReward "$D")" -eq 2 ] || fail "not two reward notices traced"

# RemoveAds: nothing but rewarded ads is set up or shown.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' --set-pref RemoveAds=int:1 \
  --script "$SCRIPTS/ads_banner_rewarded.txt"
OTHER=$(grep '"kind":"call"' "$D/sdk-trace.jsonl" | grep -e '"sdk":"max"' -e '"sdk":"admob"' |
  grep -v -e InitializeSdk -e '"Initialize"' -e Rewarded -e rewarded || true)
[ -z "$OTHER" ] || fail "calls besides rewarded ones: $OTHER"
[ "$(traced call CreateBanner "$D")" -eq 0 ] || fail "a MAX banner was created"
[ "$(grep -c 'RewardGrantedOnSucceeded$' "$D/rigrun.log")" -eq 1 ] || fail "the reward was not granted"

# Backgrounding: app-open ads on the two returns, none after the interstitial.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' --script "$SCRIPTS/ads_background.txt"
[ "$(traced call ShowAppOpenAd "$D")" -eq 2 ] || fail "not two app-open shows: $(traced call ShowAppOpenAd "$D")"
[ "$(traced call ShowInterstitial "$D")" -eq 1 ] || fail "not one interstitial show"

# A bad configuration stops the run before it starts, naming where.
D=$(fresh_dir)
run_expect 2 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"max":{"formats":{"interstitial":{"script":["maybe"]}}}}'
echo "$ERR" | grep -q -- '--ads-config: /max/formats/interstitial/script/0: ' || fail "no pointer in: $ERR"

# Playable without ads: offline, or with RemoveAds, level 1 from the start scene pays out.
for ADS in '{"reachability":"none"}' '{}'; do
  D=$(fresh_dir)
  EXTRA=()
  [ "$ADS" = '{}' ] && EXTRA=(--set-pref RemoveAds=int:1)
  run_expect 0 "$RIGRUN" --headless --autopilot --data-dir "$D" --ads-config '{"trace":true}' --ads-config "$ADS" \
    --set-pref modeSelected=string:stunts "${EXTRA[@]}" --script "$SCRIPTS/ads_start_level1.txt"
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  echo "$OUT" | grep -q $'^stunts_LevelNo\tint\t1$' || fail "$ADS: level 1 not completed: $OUT"
  echo "$OUT" | grep -q $'^totalCash\tint\t[1-9]' || fail "$ADS: no reward paid: $OUT"
  [ "$(grep -c '"kind":"call".*"name":"Show\(Interstitial\|RewardedAd\|AppOpenAd\)"' "$D/sdk-trace.jsonl")" -eq 0 ] ||
    fail "$ADS: a full-screen ad was shown"
done
# From the start scene through level 1 to Next: the loading overlay, then the interstitial while
# the level's loading bar stands still, then level 2.
D=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --data-dir "$D" --ads-config '{"trace":true}' --set-pref modeSelected=string:stunts \
  --script "$SCRIPTS/ads_level1_next.txt"
FILLS=$(echo "$OUT" | grep fillAmount | tail -2 | sed 's/.* //' | sort -u | wc -l)
[ "$FILLS" -eq 1 ] || fail "the loading bar moved under the ad: $(echo "$OUT" | grep fillAmount)"
[ "$(traced call ShowInterstitial "$D")" -eq 1 ] || fail "not one interstitial"

echo "ads: ok"
