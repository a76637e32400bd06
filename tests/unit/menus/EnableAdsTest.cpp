// An ad panel switched off hides the MREC exactly when the banner-hiding flag asks for it,
// whether the panel's object or the component itself is switched off.
#include "ads/AdsManager.hpp"
#include "menus/EnableAds.hpp"
#include "menus/GlobalValues.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EnableAds, SwitchingThePanelOffHidesTheMrecWhenTheFlagIsSet) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    rr::test::TestWorld t;
    AdsManager* ads = t.Create("Ads")->AddComponent<AdsManager>();
    rr::SceneObject* panel = t.Create("Panel");
    auto* enable = panel->AddComponent<EnableAds>();
    t.Step(1);
    GlobalValues::HideBanner = flag;
    panel->SetActive(false);
    EXPECT_EQ(ads->Requested("hide mrec"), flag ? 1 : 0);
    panel->SetActive(true);
    enable->SetEnabled(false);
    EXPECT_EQ(ads->Requested("hide mrec"), flag ? 2 : 0);
  }
  // No manager: nothing to hide, nothing breaks.
  rr::test::TestWorld t;
  GlobalValues::HideBanner = true;
  rr::SceneObject* panel = t.Create("Panel");
  panel->AddComponent<EnableAds>();
  t.Step(1);
  panel->SetActive(false);
}

}  // namespace
