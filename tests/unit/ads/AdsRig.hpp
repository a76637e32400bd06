// A test world with a live ad manager (test ids, the stand-ins configured from JSON) and the
// stand-ins' trace at hand.
#pragma once

#include "ads/AdsManager.hpp"
#include "platform/ads/SdkQueue.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct AdsRig {
  explicit AdsRig(const std::string& adsJson = "{}", uint64_t seed = 1) : t(rr::test::TestWorldOptions{true, seed}) {
    EXPECT_TRUE(t.ConfigureAds(adsJson));
  }

  // The manager, created now (it starts on the next frame).
  AdsManager& Manager() {
    rr::SceneObject* o = t.Create("AdsManager");
    o->SetActive(false);
    auto* m = o->AddComponent<AdsManager>();
    m->MaxAndroidIds = {"max-banner", "max-mrec", "max-rewarded", "max-appopen", "max-interstitial"};
    m->testAds = true;
    o->SetActive(true);
    return *m;
  }

  rr::SdkQueue& Sdk() { return rr::SdkQueue::Of(t.world()); }
  // The trace's records of `kind` ("call"/"notify") named `name`, optionally of `sdk`.
  std::vector<rr::SdkTraceRecord> Records(const std::string& kind, const std::string& name,
                                          const std::string& sdk = "") {
    std::vector<rr::SdkTraceRecord> out;
    for (const auto& r : Sdk().Trace())
      if (r.kind == kind && r.name == name && (sdk.empty() || r.sdk == sdk)) out.push_back(r);
    return out;
  }
  int64_t FirstUs(const std::string& kind, const std::string& name, const std::string& sdk = "") {
    auto r = Records(kind, name, sdk);
    return r.empty() ? -1 : r.front().tUs;
  }

  rr::test::TestWorld t;
};
