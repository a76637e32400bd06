// The consent step against the consent stand-in: each path (an error, a form not required, a
// form shown and accepted, a form that fails, an answer that never comes) logs its text and
// ends in exactly one switch-on of the ad manager's object, then of the loading screen.
#include "AdsRig.hpp"
#include "ads/consentGDPR.hpp"
#include "platform/ads/ConsentService.hpp"

#include <gmock/gmock.h>

namespace {

// These tests run the consent step against scripted answers and watch two plain objects that stand
// for the ad manager and the loading screen. Both begin switched off, so finding them on shows
// that the step has finished. The trace gives the consent calls made, in order, and the log gives
// the error text. A path ends by an answer, by the form closing, or by a timeout about 5 s after a
// request that hangs, while an open form may wait as long as the player likes.
struct ConsentRig {
  explicit ConsentRig(const std::string& json) : rig(json) {
    ads = rig.t.Create("AdsManager");
    ads->SetActive(false);
    loading = rig.t.Create("Loading");
    loading->SetActive(false);
    step = rig.t.Create("Consent")->AddComponent<consentGDPR>();
    // The fields are filled in before any frame runs, so the step has its targets by the time an
    // answer arrives.
    step->AdsManager = ads;
    step->loadingScreen = loading;
  }
  std::vector<std::string> ConsentCalls() {
    std::vector<std::string> out;
    // The ad networks write to the same trace, so only calls recorded for "consent" are kept.
    for (const auto& r : rig.Sdk().Trace())
      if (r.sdk == "consent" && r.kind == "call") out.push_back(r.name);
    return out;
  }
  AdsRig rig;
  rr::SceneObject* ads = nullptr;
  rr::SceneObject* loading = nullptr;
  consentGDPR* step = nullptr;
};

TEST(Consent, EveryPathEndsInOneSwitchOnWithItsText) {
  struct Case {
    const char* name;
    std::string json;
    bool accept;            // click Accept once the form is up
    double readyBySeconds;  // the manager is on by then, not 0.2 s before
    std::vector<std::string> logged;
    std::vector<std::string> calls;
    rr::ConsentStatus status;
  };
  using S = rr::ConsentStatus;
  // The calls show how far each path got: an update error stops before LoadForm, a load error
  // before ShowForm. The status is checked apart from the outcome, as a form that fails to show
  // leaves it Required although the game goes on.
  const std::vector<Case> cases = {
      {"update error",
       R"({"consent":{"update":"error:Request failed"}})",
       false,
       0.1,
       {"Consent Info Error: Request failed"},
       {"RequestConsentInfoUpdate"},
       S::NotRequired},
      {"offline",
       R"({"reachability":"none"})",
       false,
       0.1,
       {"Consent Info Error: Error making request: the network is unreachable"},
       {"RequestConsentInfoUpdate"},
       S::NotRequired},
      {"not required", "{}", false, 0.1, {}, {"RequestConsentInfoUpdate", "LoadForm"}, S::NotRequired},
      {"no form",
       R"({"consent":{"formAvailable":false,"status":"Required"}})",
       false,
       0.1,
       {},
       {"RequestConsentInfoUpdate"},
       S::Required},
      {"required",
       R"({"consent":{"status":"Required"}})",
       true,
       0.0,
       {},
       {"RequestConsentInfoUpdate", "LoadForm", "ShowForm"},
       S::Obtained},
      {"closes by itself",
       R"({"consent":{"status":"Required","formCloseAfterSeconds":3}})",
       false,
       3.1,
       {},
       {"RequestConsentInfoUpdate", "LoadForm", "ShowForm"},
       S::Obtained},
      {"load error",
       R"({"consent":{"load":"error:Form unavailable"}})",
       false,
       0.1,
       {"Load Form Error: Form unavailable"},
       {"RequestConsentInfoUpdate", "LoadForm"},
       S::NotRequired},
      {"show error",
       R"({"consent":{"status":"Required","show":"error:Cannot show"}})",
       false,
       0.1,
       {"Show Form Error: Cannot show"},
       {"RequestConsentInfoUpdate", "LoadForm", "ShowForm"},
       S::Required},
      {"update hangs",
       R"({"consent":{"update":"hang"}})",
       false,
       5.05,
       {"Consent Info Error: timed out"},
       {"RequestConsentInfoUpdate"},
       S::NotRequired},
      {"load hangs",
       R"({"consent":{"load":"hang"}})",
       false,
       5.1,
       {"Load Form Error: timed out"},
       {"RequestConsentInfoUpdate", "LoadForm"},
       S::NotRequired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsentRig r(c.json);
    if (c.accept) {
      // Time enough for the update, the load and the showing of the form to follow one another.
      r.rig.t.Advance(0.2);
      ASSERT_TRUE(rr::ConsentService::FormOpen());
      EXPECT_TRUE(r.rig.t.Find("AdSdk/Consent")->ActiveInHierarchy());
      // Twice the 5 s limit of the hanging requests, so a timeout still running behind the open
      // form would have switched the objects on by now.
      r.rig.t.Advance(10);
      EXPECT_FALSE(r.ads->ActiveSelf()) << "an open form has no time limit";
      EXPECT_FALSE(r.loading->ActiveSelf());
      std::string why;
      ASSERT_TRUE(r.rig.t.Click("AdSdk/Consent/Card/AcceptButton", &why)) << why;
      r.rig.t.Advance(0.1);
      EXPECT_FALSE(rr::ConsentService::FormOpen());
      EXPECT_FALSE(r.rig.t.Find("AdSdk/Consent")->ActiveSelf());
    } else {
      // Stops 0.2 s short of the deadline: with 5.05 the object must still be off at 4.85 s and be
      // on at 5.05 s.
      r.rig.t.Advance(c.readyBySeconds - 0.2);
      EXPECT_FALSE(r.ads->ActiveSelf()) << "too early";
      r.rig.t.Advance(0.2);
    }
    EXPECT_TRUE(r.ads->ActiveSelf());
    EXPECT_TRUE(r.loading->ActiveSelf());
    EXPECT_EQ(rr::ConsentService::Status(), c.status);
    EXPECT_EQ(r.ConsentCalls(), c.calls);
    // Exactly once: switched off again, nothing switches it back on.
    r.ads->SetActive(false);
    // Six seconds outlast the 5 s timeout, so one left running after an answer would switch the
    // object on again and be caught.
    r.rig.t.Advance(6);
    EXPECT_FALSE(r.ads->ActiveSelf());
    for (const auto& line : c.logged) EXPECT_EQ(r.rig.t.log().Count(line), 1) << line;
    // Counts error lines of all three kinds, so a path that logs an extra error fails even when
    // its expected line is there once.
    int errors = 0;
    for (const char* prefix : {"Consent Info Error: ", "Load Form Error: ", "Show Form Error: "})
      errors += r.rig.t.log().CountPrefix(prefix);
    EXPECT_EQ(errors, static_cast<int>(c.logged.size()));
  }
}

TEST(Consent, AfterATimeoutNothingMoreIsAskedAndAStepGoneHearsNothing) {
  // The update's answer is never given, then the step times out: a form load later scripted to
  // succeed is never asked for.
  {
    ConsentRig r(R"({"consent":{"update":"hang","status":"Required"}})");
    r.rig.t.Advance(5.1);
    EXPECT_TRUE(r.ads->ActiveSelf());
    // The exact list proves that the timeout ended the path: LoadForm was not called although the
    // status is Required.
    EXPECT_EQ(r.ConsentCalls(), std::vector<std::string>{"RequestConsentInfoUpdate"});
  }

  // A step destroyed while its form is up: the form's close reaches nobody.
  ConsentRig gone(R"({"consent":{"status":"Required"}})");
  gone.rig.t.Advance(0.2);
  ASSERT_TRUE(rr::ConsentService::FormOpen());
  gone.rig.t.world().Destroy(&gone.step->Owner());
  // Destruction takes effect at the end of a frame, so one step is needed before the form is
  // closed.
  gone.rig.t.Step(1);
  // True shows that the form outlived its step, so the close really had an answer to deliver.
  EXPECT_TRUE(rr::ConsentService::CloseForm());
  gone.rig.t.Advance(0.5);
  // With the step gone there is nobody to switch the object on; half a second gives a stray
  // callback time to do it.
  EXPECT_FALSE(gone.ads->ActiveSelf());
}

TEST(Consent, ThePrivacyLinkOpensTheConfiguredAddressAndLeavesTheFormUp) {
  ConsentRig r(R"({"consent":{"status":"Required","privacyUrl":"https://rigrun.example/privacy?from=consent"}})");
  r.rig.t.Advance(0.2);
  ASSERT_TRUE(r.rig.t.Click("AdSdk/Consent/Card/PrivacyButton"));
  // The log line stands as evidence that the address was opened, its query part unchanged.
  EXPECT_TRUE(r.rig.t.log().Contains("Open URL: https://rigrun.example/privacy?from=consent"));
  EXPECT_TRUE(rr::ConsentService::FormOpen());
  // Reading the privacy page is no answer, so the game must still be waiting for consent.
  EXPECT_FALSE(r.ads->ActiveSelf());
}

}  // namespace
