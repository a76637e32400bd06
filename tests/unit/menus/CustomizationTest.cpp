// Paint and light customisation: buying a swatch with coins (the unlock shared by paint n and
// light n), a panel of a bought swatch, the notice of too few coins and its restart, putting the
// truck's look back, swatch numbers outside the arrays and prices that are not whole numbers
// buying nothing, the ad unlock, and each truck's lamps being its own.
#include "core/SavedProgress.hpp"
#include "menus/OwnCustomization.hpp"
#include "menus/OwnCustomizationLight.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using rr::test::TestWorld;

// Two trucks, two swatches each (numbers 0..3 across them), the game's materials and paints.
std::string Shop(const std::string& type, const std::string& id, const std::string& extra) {
  // One builder serves both component types. The type string picks the material suffix, body for
  // paint and lamp for light, so the two shops work on separate materials.
  std::string material = type == "OwnCustomization" ? "body" : "lamp";
  std::string refs = [&] {
    std::string s;
    // Swatches map to trucks by n / 2: 0 and 1 point at truck 0's material, 2 and 3 at truck 1's.
    // The comma goes before each entry but the first, as JSON allows no trailing one.
    for (int n = 0; n < 4; ++n)
      s += std::string(n ? "," : "") + R"({ "asset": "prefabs/trucks/materials/truck_)" + std::to_string(n / 2) + "_" +
           material + R"(.json" })";
    return s;
  }();
  // Object ids are prefixed with `id` (Paintp1, Lightp1), so both shops can sit in one scene
  // without their references crossing. `extra` lands right after the last field, so it has to
  // begin with a comma. Tests also use it to repeat a field such as "lockimg" or "texturePrice",
  // and they rely on the later copy replacing the earlier one.
  return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "components": [ { "type": ")" + type + R"(", "fields": {
      "itemSelection": { "ref": "garage" }, "texturePrice": [ "0", "500", "0", "300" ],
      "PriceShow": [ { "ref": ")" +
         id + R"(p0" }, { "ref": ")" + id + R"(p1" }, { "ref": ")" + id + R"(p2" }, { "ref": ")" + id + R"(p3" } ],
      "lockimg": [ { "ref": ")" +
         id + R"(l0" }, { "ref": ")" + id + R"(l1" }, { "ref": ")" + id + R"(l2" }, { "ref": ")" + id + R"(l3" } ],
      "GetMaterial": [ )" +
         refs + R"( ],
      "allMat": [ { "asset": "prefabs/trucks/materials/truck_0_)" +
         material + R"(.json" },
                  { "asset": "prefabs/trucks/materials/truck_1_)" +
         material + R"(.json" } ],
      "NoCoin": { "ref": ")" +
         id + R"(NoCoin" }, "pricePanel": { "ref": ")" + id + R"(Panel" },
      "getPricetxt": { "ref": ")" +
         id + R"(Caption" },
      "allThreeButton": [ { "ref": ")" +
         id + R"(Buy" }, { "ref": ")" + id + R"(Ad" }, { "ref": ")" + id + R"(Apply" } ],
      "allTexture": [ { "ref": ")" +
         id + R"(G0" }, { "ref": ")" + id + R"(G1" } ] )" + extra + R"( } } ],
    "children": [
      { "id": ")" +
         id + R"(G0", "name": "G0", "children": [
        { "id": ")" +
         id + R"(p0", "name": "P0", "components": [ { "type": "Text", "fields": { "text": "0" } } ] },
        { "id": ")" +
         id + R"(p1", "name": "P1", "components": [ { "type": "Text", "fields": { "text": "500" } } ] },
        { "id": ")" +
         id + R"(l0", "name": "L0" }, { "id": ")" + id + R"(l1", "name": "L1" } ] },
      { "id": ")" +
         id + R"(G1", "name": "G1", "children": [
        { "id": ")" +
         id + R"(p2", "name": "P2", "components": [ { "type": "Text", "fields": { "text": "0" } } ] },
        { "id": ")" +
         id + R"(p3", "name": "P3", "components": [ { "type": "Text", "fields": { "text": "300" } } ] },
        { "id": ")" +
         id + R"(l2", "name": "L2" }, { "id": ")" + id + R"(l3", "name": "L3" } ] },
      { "id": ")" +
         id + R"(NoCoin", "name": "NoCoin", "active": false },
      { "id": ")" +
         id + R"(Panel", "name": "Panel", "active": false, "children": [
        { "id": ")" +
         id + R"(Caption", "name": "Caption", "components": [ { "type": "Text" } ] },
        { "id": ")" +
         id + R"(Buy", "name": "Buy" }, { "id": ")" + id + R"(Ad", "name": "Ad" },
        { "id": ")" +
         id + R"(Apply", "name": "Apply" } ] } ] })";
}

class CustomizationTest : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE leaves the function with a plain return. A test may call it
  // more than once: each call loads a new scene and takes the component pointers afresh.
  void Load(int coins, const std::string& paintExtra = "", const std::string& lightExtra = "") {
    // The wallet is filled before the scene loads, so a component that reads it while starting
    // already finds these coins.
    SavedProgress::SetInt("totalCash", coins);
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(
        R"({ "objects": [ { "id": "garage", "name": "Garage", "components": [ { "type": "ItemSelection" } ] },
        )" +
            Shop("OwnCustomization", "Paint",
                 R"(, "ApplyTexture": [ { "asset": "prefabs/trucks/paints/truck_0_paint_0.json" },
                                          { "asset": "prefabs/trucks/paints/truck_0_paint_1.json" },
                                          { "asset": "prefabs/trucks/paints/truck_1_paint_0.json" },
                                          { "asset": "prefabs/trucks/paints/truck_1_paint_1.json" } ])" +
                     paintExtra) +
            "," +
            Shop("OwnCustomizationLight", "Light",
                 R"(, "ApplyColor": [ "#ffd27a", "#4cc9f0", "#ffd27a", "#ff3b30" ])" + lightExtra) +
            " ] }",
        &errors))
        << (errors.empty() ? "" : errors[0]);
    t.Step(1);
    paint = t.Find("Paint")->GetComponent<OwnCustomization>();
    light = t.Find("Light")->GetComponent<OwnCustomizationLight>();
  }
  // Indexed by truck, not by swatch: Body(1) is the material behind swatches 2 and 3. The
  // reference is to the material the component holds, so a read after a preview shows the
  // previewed look.
  rr::Material& Body(int truck) { return *paint->allMat[size_t(truck)]; }
  rr::Material& Lamp(int truck) { return *light->allMat[size_t(truck)]; }
  // Reads the object's own flag and ignores its parents, so a button can count as shown while its
  // panel is closed.
  bool Shown(const std::string& path) { return t.Find(path)->ActiveSelf(); }
  int Coins() { return SavedProgress::GetInt("totalCash"); }

  TestWorld t;
  OwnCustomization* paint = nullptr;
  OwnCustomizationLight* light = nullptr;
};

TEST_F(CustomizationTest, BuyingPaintUnlocksTheLightOfTheSameNumberAndApplyingAgainIsFree) {
  Load(800);
  paint->OpenPanel(1);
  EXPECT_EQ(t.LabelText("Paint/Panel/Caption"), "500");
  EXPECT_EQ(Body(0).GetTexture("_MainTex").Path(), "prefabs/trucks/paints/truck_0_paint_1.json");  // previewed
  // No swatch number is passed here: the purchase applies to the swatch that the last OpenPanel
  // chose. 800 - 500 leaves 300.
  paint->SetOnButnTexture();
  EXPECT_EQ(Coins(), 300);
  // The key holds just the swatch number, with nothing to tell paint from light. That is how light
  // 1 comes to be bought along with paint 1.
  EXPECT_EQ(SavedProgress::GetInt("UnlockedColor1"), 1);
  EXPECT_FALSE(Shown("Paint/Panel"));
  EXPECT_FALSE(Shown("Paint/G0/L1"));
  // A bought swatch's price label becomes a single space, not an empty text.
  EXPECT_EQ(t.LabelText("Paint/G0/P1"), " ");
  // The light of the same number opens as bought, with only the apply button.
  light->OpenPanel(1);
  EXPECT_EQ(t.LabelText("Light/Panel/Caption"), "PURCHASED");
  EXPECT_FALSE(Shown("Light/Panel/Buy"));
  EXPECT_FALSE(Shown("Light/Panel/Ad"));  // no ad manager: no ad button
  EXPECT_TRUE(Shown("Light/Panel/Apply"));
  light->SetOnButnTexture();
  paint->OpenPanel(1);
  paint->SetOnButnTexture();
  EXPECT_EQ(Coins(), 300);
  // The applied paint is the look that backing out of the next preview puts back.
  paint->OpenPanel(0);
  paint->backbtn();
  EXPECT_EQ(Body(0).GetTexture("_MainTex").Path(), "prefabs/trucks/paints/truck_0_paint_1.json");
}

TEST_F(CustomizationTest, TooFewCoinsShowTheNoticeForASecondRestartedByASecondTry) {
  Load(400);
  paint->OpenPanel(1);
  // This first try would hide the notice at 1.0 s. The second, at 0.5 s, moves the end to 1.5 s,
  // so the notice is still up at 1.4 s and gone at 1.6 s.
  paint->SetOnButnTexture();
  EXPECT_TRUE(Shown("Paint/NoCoin"));
  t.Advance(0.5);
  paint->SetOnButnTexture();
  t.Advance(0.9);
  EXPECT_TRUE(Shown("Paint/NoCoin"));  // 1.4 s: the second try's second runs
  t.Advance(0.2);
  EXPECT_FALSE(Shown("Paint/NoCoin"));
  EXPECT_EQ(Coins(), 400);
  EXPECT_NE(SavedProgress::GetInt("UnlockedColor1"), 1);
}

TEST_F(CustomizationTest, BackPutsTheTrucksOwnTextureAndColourBack) {
  Load(0);
  // Both looks are copied by value before a panel opens, because the preview writes to the same
  // materials that are compared later.
  const std::string own = Body(0).GetTexture("_MainTex").Path();
  const rr::Color ownLamp = Lamp(0).GetColor("_Color");
  paint->OpenPanel(1);
  light->OpenPanel(1);
  // Proves that the previews did change the truck. Without these two checks the test would pass
  // even if OpenPanel touched nothing.
  EXPECT_NE(Body(0).GetTexture("_MainTex").Path(), own);
  EXPECT_NE(Lamp(0).GetColor("_Color"), ownLamp);
  paint->backbtn();
  light->backbtn();
  EXPECT_EQ(Body(0).GetTexture("_MainTex").Path(), own);
  EXPECT_EQ(Lamp(0).GetColor("_Color"), ownLamp);
  EXPECT_FALSE(Shown("Paint/Panel"));
}

TEST_F(CustomizationTest, SwatchesOutsideTheArraysBuyNothing) {
  // The lock list is one short for swatch 3.
  Load(800, R"(, "lockimg": [ { "ref": "Paintl0" }, { "ref": "Paintl1" }, { "ref": "Paintl2" } ])");
  // 999 and -1 fall outside every array. 3 has a price, a label and a material but no lock image,
  // and at 300 coins it is affordable with 800, so the short list alone has to stop the purchase.
  for (int n : {999, -1, 3}) {
    paint->SetTheColor(n);
    EXPECT_EQ(Coins(), 800) << n;
    // HasKey is stricter than reading the value: a refused purchase must not write the key at all,
    // not even as 0.
    EXPECT_FALSE(SavedProgress::HasKey("UnlockedColor" + std::to_string(n))) << n;
  }
  paint->OpenPanel(999);
  EXPECT_FALSE(Shown("Paint/Panel"));
}

TEST_F(CustomizationTest, APriceThatIsNoWholeNumberOfCoinsMakesTheSwatchUnbuyable) {
  // "12.5" begins with a valid whole number, so a parser that stops at the first odd character
  // would sell at 12. "-50", if subtracted, would raise the wallet to 850.
  for (const char* price : {"abc", "-50", "", "12.5"}) {
    Load(800, std::string(R"(, "texturePrice": [ "0", ")") + price + R"(", "0", "300" ])");
    // Cleared after loading, so the count below covers just the message from SetTheColor.
    t.log().Clear();
    paint->SetTheColor(1);
    EXPECT_EQ(Coins(), 800) << price;
    EXPECT_FALSE(SavedProgress::HasKey("UnlockedColor1")) << price;
    EXPECT_EQ(t.log().CountPrefix("Swatch 1 has no valid price"), 1) << price;
  }
}

TEST_F(CustomizationTest, TheAdRewardUnlocksWithoutCoinsAndNeedsAnAdManager) {
  Load(800);
  paint->OpenPanel(3);
  paint->SkinRewadAds();  // no ad manager, no network: nothing
  EXPECT_TRUE(Shown("Paint/Panel"));
  // Calls the reward step directly, as no ad can run here. Swatch 3 costs 300, yet the wallet
  // stays at 800.
  paint->SkinGet();
  EXPECT_EQ(SavedProgress::GetInt("UnlockedColor3"), 1);
  EXPECT_EQ(Coins(), 800);
  EXPECT_FALSE(Shown("Paint/Panel"));
  // Swatch 3 belongs to truck 1 (3 / 2 = 1) and is its second paint, hence truck_1_paint_1.
  EXPECT_EQ(Body(1).GetTexture("_MainTex").Path(), "prefabs/trucks/paints/truck_1_paint_1.json");
  // A reopened panel restores the unlock from the store.
  t.Find("Paint")->SetActive(false);
  t.Find("Paint")->SetActive(true);
  // The scene gave this swatch a price of "300". Reading "0" shows that the stored unlock reaches
  // the price list itself and not just the label.
  EXPECT_EQ(paint->texturePrice[3], "0");
}

TEST_F(CustomizationTest, OneTrucksLightColourLeavesTheOtherTrucksLampsAlone) {
  Load(800);
  const rr::Color other = Lamp(1).GetColor("_Color");
  light->OpenPanel(1);
  light->SetOnButnTexture();
  // Light 1 is "#4cc9f0": each pair of hex digits is divided by 255, and alpha is 1. The
  // comparison is written with the same division so that the floats can match.
  EXPECT_EQ(Lamp(0).GetColor("_Color"), (rr::Color{0x4c / 255.0f, 0xc9 / 255.0f, 0xf0 / 255.0f, 1}));
  EXPECT_EQ(Lamp(1).GetColor("_Color"), other);
}

}  // namespace
