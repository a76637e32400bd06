// A seeded soak of the real manager: rewarded requests (double taps included) under random
// latencies, fills, errors, hangs, display failures, throws and 0 to 3 reward notices, with
// callers destroyed, scenes loaded, the game sent to the background and time stopped. Per
// request: at most one callback, success only when a reward notice came for its show, failed
// only for a substitute interstitial, nothing to a caller that is gone.
#include "AdsRig.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"

#include <fmt/format.h>

namespace {

struct Outcome {
  int success = 0, failed = 0, toDead = 0;
  bool dead = false;
};
// The callbacks carry no arguments, so they find the current seed's outcomes through this pointer;
// it must point at a live vector whenever a callback can arrive.
std::vector<Outcome>* g_outcomes = nullptr;

class SoakCaller : public rr::Component {
 public:
  size_t id = 0;
  void OnSucceeded() { Note((*g_outcomes)[id].success); }
  void OnFailed() { Note((*g_outcomes)[id].failed); }
  // Judges the caller at the moment of the call: a callback that came before its death is not
  // counted in toDead, even if the caller dies later.
  void Note(int& count) {
    ++count;
    if ((*g_outcomes)[id].dead) ++(*g_outcomes)[id].toDead;
  }
  static void Reflect(rr::TypeBuilder<SoakCaller>&) {}
};

std::string RandomConfig(rr::RandomSource& rng) {
  auto format = [&](bool admob) {
    // "fill" is listed twice, so it is drawn two times in five and each other result once in five.
    const char* results[] = {"\"fill\"", "\"nofill\"", "\"error:-1:timeout\"", "\"hang\"", "\"fill\""};
    std::string script;
    for (int i = 0, n = rng.IntInclusive(0, 6); i < n; ++i)
      script += std::string(script.empty() ? "" : ",") +
                (admob && rng.IntInclusive(0, 9) == 0 ? "\"null\"" : results[rng.IntInclusive(0, 4)]);
    // Doubled braces are fmt's escape for literal ones; the single pairs take the values that
    // follow.
    return fmt::format(
        R"({{"latencyMs":[0,{}],"fillRate":{:.2f},"script":[{}],"display":"{}","rewardNotices":{},"rewardAfterSeconds":{}}})",
        rng.IntInclusive(0, 3000), rng.Float(0.3f, 1.0f), script, rng.IntInclusive(0, 7) == 0 ? "fail" : "ok",
        rng.IntInclusive(0, 3), rng.IntInclusive(1, 6));
  };
  const bool maxThrows = rng.IntInclusive(0, 5) == 0;
  return fmt::format(
      R"({{"max":{{"formats":{{"rewarded":{},"interstitial":{}}}}},"admob":{{"formats":{{"rewarded":{},"interstitial":{}}}}}{}}})",
      format(false), format(false), format(true), format(true),
      maxThrows ? R"(,"fullScreen":{"autoCloseSeconds":4})" : "");
}

TEST(AdsSoak, EveryRewardedRequestEndsInAtMostOneRightCallback) {
  rr::TypeRegistry::Instance().Add<SoakCaller>("SoakCaller");
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    rr::RandomSource rng(seed * 7919);
    const std::string config = RandomConfig(rng);
    AdsRig rig(config, seed);
    AdsManager& m = rig.Manager();
    std::vector<Outcome> outcomes;
    g_outcomes = &outcomes;
    struct Request {
      std::string show;      // "rewarded", "substitute" or "" (nothing shown)
      size_t traceFrom = 0;  // where its show begins in the trace
    };
    std::vector<Request> requests;
    std::vector<rr::Ref<SoakCaller>> callers;
    std::vector<std::string> history;
    std::vector<size_t> dying;
    bool background = false;
    auto note = [&](std::string what) { history.push_back(fmt::format("{:.2f}s {}", rr::Clock::RealTime(), what)); };

    const int frames = 50 * 180;  // three simulated minutes
    for (int f = 0; f < frames; ++f) {
      const int roll = rng.IntInclusive(0, 999);
      // One roll per frame out of 1000: 8 values give a request, so about 72 are expected in 9000
      // frames.
      if (roll < 8) {  // a request, sometimes a double tap
        // One request in four is a double tap: two calls in the same frame, each with its own
        // caller and outcome.
        for (int taps = rng.IntInclusive(0, 3) == 0 ? 2 : 1; taps > 0; --taps) {
          auto* c = rig.t.Create("Caller")->AddComponent<SoakCaller>();
          c->id = outcomes.size();
          outcomes.push_back({});
          callers.push_back(c);
          // The show call is recorded while ShowRewardedWithFallback runs, so the records added
          // from this size onwards belong to this request.
          const size_t before = rig.Sdk().Trace().size();
          m.ShowRewardedWithFallback({c, &SoakCaller::OnSucceeded}, {c, &SoakCaller::OnFailed});
          Request r;
          r.traceFrom = before;
          for (size_t i = before; i < rig.Sdk().Trace().size(); ++i) {
            const auto& t = rig.Sdk().Trace()[i];
            // A show that threw put nothing on screen, so it must not count as this request's ad.
            if (t.kind != "call" || t.result.starts_with("throw")) continue;
            // "Show" is recorded for more than one AdMob format, so the unit id has to tell a
            // rewarded ad from an interstitial.
            if (t.name == "ShowRewardedAd" || (t.name == "Show" && t.unit == m.adMobIds.AdmobRewardedId))
              r.show = "rewarded";
            if (t.name == "ShowInterstitial" || (t.name == "Show" && t.unit == m.adMobIds.AdmobInterstitialId))
              r.show = "substitute";
          }
          note(fmt::format("request {} -> {}", c->id, r.show.empty() ? "nothing" : r.show));
          requests.push_back(r);
        }
      } else if (roll < 11 && !callers.empty()) {  // a caller goes away
        auto& victim = callers[static_cast<size_t>(rng.IntInclusive(0, static_cast<int>(callers.size()) - 1))];
        // Destroyed callers stay in the list, and a reference to one tests false, so such a pick
        // does nothing.
        if (victim) {
          note(fmt::format("caller {} destroyed", victim->id));
          // Destruction takes effect at the end of the frame, so the caller may still be called
          // during the coming step and is marked dead only after it.
          dying.push_back(victim->id);
          rig.t.world().Destroy(&victim->Owner());
        }
      } else if (roll < 13) {
        background = !background;
        note(background ? "background" : "foreground");
        rig.t.world().Suspend("background", background);
      } else if (roll < 15) {
        const float scale = rr::Clock::Scale() == 0 ? 1.0f : 0.0f;
        note(fmt::format("time scale {}", scale));
        rr::Clock::SetScale(scale);
      } else if (roll < 18 && rig.Sdk().FullScreenOpen()) {
        note("closed early");
        rig.Sdk().CloseFullScreen();
      } else if (roll < 19) {
        note("scene load");
        rig.t.LoadScene(R"({"objects":[{"name":"Empty"}]})");
        // A scene load takes all earlier callers with it at once, so they are marked before the
        // next step, unlike a single destroyed caller.
        for (size_t id = 0; id < outcomes.size(); ++id) outcomes[id].dead = true;
      }
      rig.t.Step(1);
      // Gone at the end of that frame: nothing may reach it from now on.
      for (size_t id : dying) outcomes[id].dead = true;
      dying.clear();
    }
    // Leaves the background and restarts time first, so that the 20 s let open ads and late
    // callbacks finish before anything is judged.
    if (background) rig.t.world().Suspend("background", false);
    rr::Clock::SetScale(1);
    rig.t.Advance(20);

    // Which shows had a reward notice.
    const auto& trace = rig.Sdk().Trace();
    bool ok = true;
    std::string why;
    for (size_t i = 0; i < requests.size(); ++i) {
      // A show's notices come before the next show starts.
      size_t end = trace.size();
      // Requests that showed nothing do not end the range: if 4 and 6 showed an ad and 5 did not,
      // the notices of 4 are searched up to where 6 begins.
      for (size_t k = i + 1; k < requests.size(); ++k)
        if (!requests[k].show.empty()) {
          end = requests[k].traceFrom;
          break;
        }
      bool earned = false;
      for (size_t k = requests[i].traceFrom; k < end; ++k)
        if (trace[k].kind == "notify" && trace[k].name == "ReceivedReward") earned = true;
      const Outcome& o = outcomes[i];
      std::string fault;
      // Later checks overwrite earlier ones, so a request that breaks several rules is reported
      // with the last of them.
      if (o.success + o.failed > 1) fault = "more than one callback";
      if (o.toDead > 0) fault = "a callback to a caller that was gone";
      if (o.success > 0 && !(requests[i].show == "rewarded" && earned)) fault = "success without an earned reward";
      if (o.failed > 0 && requests[i].show != "substitute") fault = "failed without a substitute";
      if (!fault.empty()) {
        ok = false;
        why += fmt::format("request {} ({}): {}\n", i, requests[i].show, fault);
      }
    }
    if (!ok) {
      std::string all;
      for (const auto& h : history) all += h + "\n";
      ADD_FAILURE() << "seed " << seed << "\nconfig " << config << "\n" << why << "history:\n" << all;
    }
    EXPECT_EQ(rig.t.log().CountPrefix("Unhandled error"), 0) << "seed " << seed;
  }
  g_outcomes = nullptr;
}

}  // namespace
