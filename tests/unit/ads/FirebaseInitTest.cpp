// The remote-configuration chain against the stand-in and a local web server for the fetched
// values: each (dependencies, defaults, fetch, activate, body) ends in its log lines and one
// write of the kill switch, the remote value or the fallback's false.
#include "AdsRig.hpp"
#include "ads/FirebaseInit.hpp"
#include "support/LocalWebServer.hpp"

#include <gmock/gmock.h>

namespace {

using rr::test::LocalWebServer;

// Each test scripts the outcome of the configuration steps, lets one simulated second pass and
// compares the log and the kill switch with what is expected. RunChain does this for a Case: it
// serves the body from the local server, builds the rig's JSON around its address and runs the
// component next to a manager. Then, kReached and Applied put together the expected lines, since
// the paths share their beginnings. The log matters as much as the flag, because most failures and
// a remote false both leave ads enabled.
struct Case {
  std::string name;
  std::string firebase;  // the "firebase" configuration, without the address
  std::string body;      // served as the remote configuration; empty: no address
  std::vector<std::string> logged;
  bool disableAds;
};

void RunChain(const Case& c, bool withManager = true) {
  SCOPED_TRACE(c.name);
  LocalWebServer& server = LocalWebServer::Get();
  ASSERT_TRUE(server.Ok());
  std::string firebase = c.firebase;
  if (!c.body.empty()) {
    // Hashing the case name gives each case its own file and keeps spaces and quotes in the name
    // out of the address.
    const std::string file = "remote-" + std::to_string(std::hash<std::string>{}(c.name)) + ".json";
    server.Write(file, c.body);
    // The comma is needed only when another setting comes first; with an empty firebase text it
    // would make the JSON invalid.
    firebase += std::string(firebase.empty() ? "" : ",") + "\"remoteConfigUrl\":\"" +
                LocalWebServer::Url(server.http, "/" + file) + "\"";
  }
  AdsRig rig(R"({"firebase":{)" + firebase + "}}");
  rr::SceneObject* holder = rig.t.Create("AdsManager");
  // The manager's object stays switched off, so its start-up adds nothing to the run and only its
  // disableAds field is used.
  holder->SetActive(false);
  AdsManager* ads = holder->AddComponent<AdsManager>();
  auto* init = rig.t.Create("Services")->AddComponent<FirebaseInit>();
  // Has to be set before the first frame, when the component starts its chain.
  if (withManager) init->adsData = ads;
  rig.t.Advance(1);
  std::vector<std::string> lines;
  // Keeps only lines holding one of these case-sensitive words. A new log text of the chain needs
  // a matching word here, or the comparison below will not see it.
  for (const auto& l : rig.t.log().Texts())
    if (l.find("Firebase") != std::string::npos || l.find("Remote") != std::string::npos ||
        l.find("Fetch") != std::string::npos || l.find("defaults") != std::string::npos ||
        l.find("Activation") != std::string::npos || l.find("Applied") != std::string::npos ||
        l.find("applying") != std::string::npos)
      lines.push_back(l);
  // Compares the whole list, so a missing, repeated or reordered line fails as well as a wrong
  // one.
  EXPECT_EQ(lines, c.logged);
  EXPECT_EQ(ads->disableAds, c.disableAds);
  EXPECT_EQ(init->getCloseAllAds, c.disableAds);
  // Written once: a later change stays.
  ads->disableAds = !c.disableAds;
  rig.t.Advance(1);
  EXPECT_EQ(ads->disableAds, !c.disableAds);
}

// The lines of a chain that got as far as starting its fetch; paths that end earlier list theirs
// in full.
const std::vector<std::string> kReached = {"Firebase Initialized Successfully", "Remote Config Defaults Set",
                                           "Fetching Remote Config..."};
std::vector<std::string> Then(std::vector<std::string> tail) {
  std::vector<std::string> all = kReached;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}
const std::vector<std::string> kActivated = {"Fetch completed", "Remote Config Activated"};
// The value is the logged text, "True" or "False" with a capital, not the JSON spelling.
std::vector<std::string> Applied(const char* value) {
  std::vector<std::string> tail = kActivated;
  tail.push_back(std::string("Remote Value Applied: disableAds = ") + value);
  return Then(tail);
}

TEST(FirebaseInit, EachStepsOutcomeEndsInItsLinesAndOneWriteOfTheKillSwitch) {
  const std::string fallback = "Fallback Applied: Ads Enabled";
  // An empty object is a successful fetch that lacks the key, so False is applied as a remote
  // value; an array or broken JSON counts as a failed fetch and takes the fallback. Several
  // failing cases serve true, so a value that slipped through would show in disableAds.
  const std::vector<Case> cases = {
      {"kill switch on", "", R"({"close_all_ads": true})", Applied("True"), true},
      {"nothing fetched", "", "{}", Applied("False"), false},
      {"not a boolean", "", R"({"close_all_ads": "maybe"})",
       Then({"Fetch completed", "Remote Config Activated",
             "Error applying remote values: The value of \"close_all_ads\" is not a boolean: \"maybe\"", fallback}),
       false},
      {"dependencies missing",
       R"("dependencyStatus":"UnavailableMissing")",
       R"({"close_all_ads": true})",
       {"Firebase Dependency Error: UnavailableMissing", fallback},
       false},
      {"defaults fault",
       R"("setDefaults":"fault")",
       R"({"close_all_ads": true})",
       {"Firebase Initialized Successfully", "Failed to set defaults", fallback},
       false},
      {"defaults cancel",
       R"("setDefaults":"cancel")",
       "",
       {"Firebase Initialized Successfully", "Failed to set defaults", fallback},
       false},
      {"no address", "", "", Then({"Fetch failed", fallback}), false},
      {"fetch fault", R"("fetch":"fault")", R"({"close_all_ads": true})", Then({"Fetch failed", fallback}), false},
      {"fetch cancel", R"("fetch":"cancel")", R"({"close_all_ads": true})", Then({"Fetch canceled", fallback}), false},
      {"not an object", "", "[true]", Then({"Fetch failed", fallback}), false},
      {"not JSON", "", "close_all_ads=true", Then({"Fetch failed", fallback}), false},
      {"activation fault", R"("activate":"fault")", R"({"close_all_ads": true})",
       Then({"Fetch completed", "Activation failed", fallback}), false},
      {"activation cancel", R"("activate":"cancel")", R"({"close_all_ads": true})",
       Then({"Fetch completed", "Activation failed", fallback}), false},
  };
  for (const Case& c : cases) RunChain(c);
}

TEST(FirebaseInit, BooleansAreReadFromJsonValuesAndTheirTextsInAnyCase) {
  struct Value {
    const char* json;
    const char* applied;  // null: not a boolean
  };
  // The spelling decides, not the numeric value: 1 is accepted, while 1.0 and 2 are refused. The
  // empty text, null and an array holding a boolean are refused too.
  const Value values[] = {{"true", "True"},     {"false", "False"},     {"1", "True"},       {"0", "False"},
                          {"\"TRUE\"", "True"}, {"\"no\"", "False"},    {"\"Yes\"", "True"}, {"\"off\"", "False"},
                          {"\"on\"", "True"},   {"\"False\"", "False"}, {"2", nullptr},      {"null", nullptr},
                          {"\"\"", nullptr},    {"[true]", nullptr},    {"1.0", nullptr}};
  for (const Value& v : values) {
    const std::string body = std::string(R"({"close_all_ads": )") + v.json + "}";
    // The null test comes first because a std::string must not be built from a null pointer; a
    // refused value expects the fallback's false.
    Case c{std::string("value ") + v.json, "", body, {}, v.applied && std::string(v.applied) == "True"};
    if (v.applied) {
      c.logged = Applied(v.applied);
    } else {
      // The message ends with the value as it was written in the JSON, quotes included, so v.json
      // is appended unchanged.
      c.logged =
          Then({"Fetch completed", "Remote Config Activated",
                std::string("Error applying remote values: The value of \"close_all_ads\" is not a boolean: ") + v.json,
                "Fallback Applied: Ads Enabled"});
    }
    RunChain(c);
  }
}

TEST(FirebaseInit, AMissingManagerIsLoggedAndNeverUsed) {
  {
    AdsRig rig;
    auto* init = rig.t.Create("Services")->AddComponent<FirebaseInit>();
    // No address is configured here, so the fetch fails and the fallback runs without a manager to
    // write to.
    rig.t.Advance(1);
    EXPECT_TRUE(rig.t.log().Contains("Fallback Applied: Ads Enabled"));
    EXPECT_FALSE(init->getCloseAllAds);
  }
  LocalWebServer& server = LocalWebServer::Get();
  server.Write("remote-missing.json", R"({"close_all_ads": true})");
  AdsRig fetched(R"({"firebase":{"remoteConfigUrl":")" + LocalWebServer::Url(server.http, "/remote-missing.json") +
                 "\"}}");
  fetched.t.Create("Services")->AddComponent<FirebaseInit>();
  fetched.t.Advance(1);
  // Here the fetch succeeds and the missing manager is met only when the value is applied; this is
  // logged once as an apply error, and the fallback follows.
  EXPECT_EQ(fetched.t.log().CountPrefix("Error applying remote values: "), 1);
  EXPECT_TRUE(fetched.t.log().Contains("Fallback Applied: Ads Enabled"));
}

TEST(FirebaseInit, AChainWhoseComponentHasGoneStopsWithoutALine) {
  LocalWebServer& server = LocalWebServer::Get();
  server.Write("remote-gone.json", R"({"close_all_ads": true})");
  AdsRig rig(R"({"firebase":{"remoteConfigUrl":")" + LocalWebServer::Url(server.http, "/remote-gone.json") + "\"}}");
  auto* init = rig.t.Create("Services")->AddComponent<FirebaseInit>();
  // Steps one frame at a time and stops as soon as the fetch is announced, so as not to run past
  // it; ten frames is the limit if it never is.
  for (int i = 0; i < 10 && !rig.t.log().Contains("Fetching Remote Config..."); ++i) rig.t.Step(1);
  ASSERT_TRUE(rig.t.log().Contains("Fetching Remote Config..."));  // the fetch is in flight
  // Removes the object at once instead of at the end of a frame, so the fetch's answer finds its
  // component already gone.
  rig.t.world().DestroyImmediate(&init->Owner());
  rig.t.Advance(1);
  // Neither the success line nor the fallback may appear: a chain without its component ends
  // silently instead of counting as a failure.
  EXPECT_FALSE(rig.t.log().Contains("Fetch completed"));
  EXPECT_FALSE(rig.t.log().Contains("Fallback Applied: Ads Enabled"));
}

}  // namespace
