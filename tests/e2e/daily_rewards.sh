#!/bin/bash
# The daily-reward calendar over several starts of the menu in one data folder, each on a wall
# clock set by --clock: the first start offers day 1, thirty hours after that claim day 2, and
# after a missed day the calendar starts over at day 1. The coins land in "totalCash" and the
# next due time is saved as the claim's moment plus one day. A start an hour before the next
# reward keeps the panel closed and counts down on the main menu's daily button.
source "$(dirname "$0")/lib.sh"
pref() { printf '%s\n' "$1" | awk -F'\t' -v k="$2" '$1 == k { print $3 }'; }
printed() { printf '%s\n' "$1" | sed -n "s|.*$2 = ||p"; }
COUNTDOWN="Canvas/DailyRewardPanel/Window/Countdown Text.text"
BADGE="Canvas/MainMenuPanel/DailyRewardButton/Badge/Time Text.text"

D=$(fresh_dir)
# Each run: clock, script, then the saved values it must leave.
runs=(
  "2026-03-01 10:00:00|daily_first_claim.txt|500|1|2026-03-01 10:00:0[0-9]"
  "2026-03-02 16:00:00|daily_next_day.txt|1200|2|2026-03-02 16:00:0[0-9]"
  "2026-03-04 18:00:00|daily_missed_days.txt|1700|1|2026-03-04 18:00:0[0-9]"
)
for r in "${runs[@]}"; do
  IFS='|' read -r clock script cash day claimed <<<"$r"
  run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$D" --clock "$clock" --script "$SCRIPTS/$script"
  RUN_OUT=$OUT
  run_expect 0 "$RIGRUN" --data-dir "$D" --print-prefs
  [ "$(pref "$OUT" totalCash)" = "$cash" ] || fail "after $script: totalCash is not $cash: $OUT"
  [ "$(pref "$OUT" CurrentDay)" = "$day" ] || fail "after $script: CurrentDay is not $day: $OUT"
  # The next day is due one day after the claim's own second.
  next=$(pref "$OUT" NextRewardTime)
  claim_day=${claimed%% *}
  due_day=$(date -u -d "$claim_day + 1 day" +%F)
  [[ "$next" =~ ^${due_day}\ ${claimed#* }$ ]] || fail "after $script: NextRewardTime \"$next\" is not a day after the claim ($claimed)"
  if [ "$script" = daily_first_claim.txt ]; then
    shown=$(printed "$RUN_OUT" "$COUNTDOWN")
    [[ "$shown" =~ ^Next\ reward\ in:\ 23:59:5[0-9]$ ]] || fail "the countdown after the claim reads \"$shown\""
    badge=$(printed "$RUN_OUT" "$BADGE")
    [[ "$badge" =~ ^23:59:5[0-9]$ ]] || fail "the main menu's badge after the claim reads \"$badge\""
  fi
done

# An hour before the next reward.
E=$(fresh_dir)
run_expect 0 "$RIGRUN" --headless --scene main --data-dir "$E" --clock "2026-03-01 10:00:00" \
  --set-pref "NextRewardTime=string:2026-03-01 11:00:00" --script "$SCRIPTS/daily_not_due.txt"
badge=$(printed "$OUT" "$BADGE")
[[ "$badge" =~ ^00:59:5[0-9]$ ]] || fail "the main menu's badge a few seconds in reads \"$badge\""
shown=$(printed "$OUT" "$COUNTDOWN")
[[ "$shown" =~ ^Next\ reward\ in:\ 00:59:5[0-9]$ ]] || fail "the panel's countdown reads \"$shown\""
echo ok
