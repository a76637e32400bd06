// What the paint and the light customisation share: numbered swatches with prices in coins,
// grouped by truck (the numbers run on across the trucks, so swatch n of one truck's paint and
// its light n share the unlock key "UnlockedColor" followed by n), a purchase panel that
// previews the swatch, buys it with coins or a rewarded ad, or applies an unlocked one, and the
// notice that the coins do not suffice (shown 1 s; a new attempt within it restarts the second).
//
// A purchase checks the swatch number against every array it touches before any coin moves,
// then takes the coins and writes the unlock back to back, and shows the result last; the coin
// bar is re-synced after it. A price that is not a whole number, or is negative, makes the swatch
// unbuyable (one log line at each attempt). The applied swatch changes the shared material for the
// rest of the run and becomes the truck's look that backbtn puts back. Escape with the purchase
// panel open is backbtn; otherwise it presses `backButton` (back to the garage).
#pragma once

#include "menus/ItemSelection.hpp"
#include "menus/SoundPanel.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Text.hpp"

#include <cstdint>
#include <string>
#include <vector>

class SwatchShop : public rr::Component {
 public:
  rr::Ref<ItemSelection> itemSelection;
  std::vector<std::string> texturePrice;
  std::vector<rr::Ref<rr::Text>> PriceShow;
  std::vector<rr::Ref<rr::SceneObject>> lockimg;
  int32_t totalCoins = 0;
  std::vector<rr::AssetRef<rr::Material>> GetMaterial;
  rr::Ref<rr::SceneObject> NoCoin;
  rr::RoutineId hideRoutine;
  rr::Ref<rr::Text> totalCoinstxt;
  std::vector<rr::Ref<rr::SceneObject>> butnScale;
  rr::Ref<rr::SceneObject> pricePanel;
  rr::Ref<rr::Text> getPricetxt;
  int32_t getNo = 0;
  int32_t Buybtn = 0;
  std::vector<rr::Ref<rr::SceneObject>> allThreeButton;
  std::vector<rr::Ref<rr::SceneObject>> allTexture;
  std::vector<rr::AssetRef<rr::Material>> allMat;
  rr::Ref<rr::Button> btns;
  rr::Ref<rr::SceneObject> nextBtn;
  // Beyond the shared fields: the coin sounds of a purchase, and the button Escape presses.
  rr::Ref<SoundPanel> soundPanel;
  rr::Ref<rr::Button> backButton;

  // The saved wallet "totalCash" (absent: 0).
  static int32_t Coins();
  static void SetCoins(int32_t coins);
  // A price as a whole number of coins; false (nothing bought) for other text or a negative one.
  static bool ReadPrice(const std::string& text, int32_t& coins);

  void OnStart() override;
  void OnEnable() override;
  void LateUpdate() override;

  void OpenPanel(int noo);
  void CheckLockOrUnlock();
  void SetOnButnTexture();
  void SetTheColor(int noo);
  void SkinRewadAds();
  void SkinGet();
  void FailAd();
  void backbtn();
  void delya_Some();
  void ScaleChnage(int no);

 protected:
  // The swatch's own array (textures or colours) holds n.
  virtual bool HasLook(int n) const = 0;
  virtual void Remember() = 0;
  virtual void Preview(int n) = 0;
  virtual void PutBack() = 0;
  // The notice of a failed ad comes before the MREC is hidden (lights) or after (paint).
  virtual bool NoticeFirst() const { return false; }
  // Shown truck's index into allTexture and allMat.
  int Truck() const;
  // Every array a purchase of n touches holds n.
  bool Valid(int n) const;
  rr::Material* MaterialOf(int n) const;

  template <class T>
  static void ReflectShared(rr::TypeBuilder<T>& t);

 private:
  void ShowSwatches(bool restoreUnlocks);
  void ShowNoCoin();
  rr::Routine HideNoCoinLater();
  void Unlock(int n);
  static void PlayClick();
};

template <class T>
void SwatchShop::ReflectShared(rr::TypeBuilder<T>& t) {
  t.Field("itemSelection", &SwatchShop::itemSelection)
      .Field("texturePrice", &SwatchShop::texturePrice)
      .Field("PriceShow", &SwatchShop::PriceShow)
      .Field("lockimg", &SwatchShop::lockimg)
      .Field("totalCoins", &SwatchShop::totalCoins)
      .Field("GetMaterial", &SwatchShop::GetMaterial)
      .Field("NoCoin", &SwatchShop::NoCoin)
      .Field("totalCoinstxt", &SwatchShop::totalCoinstxt)
      .Field("butnScale", &SwatchShop::butnScale)
      .Field("pricePanel", &SwatchShop::pricePanel)
      .Field("getPricetxt", &SwatchShop::getPricetxt)
      .Field("getNo", &SwatchShop::getNo)
      .Field("Buybtn", &SwatchShop::Buybtn)
      .Field("allThreeButton", &SwatchShop::allThreeButton)
      .Field("allTexture", &SwatchShop::allTexture)
      .Field("allMat", &SwatchShop::allMat)
      .Field("btns", &SwatchShop::btns)
      .Field("nextBtn", &SwatchShop::nextBtn)
      .Field("soundPanel", &SwatchShop::soundPanel)
      .Field("backButton", &SwatchShop::backButton)
      .Op("OpenPanel", &SwatchShop::OpenPanel)
      .Op("CheckLockOrUnlock", &SwatchShop::CheckLockOrUnlock)
      .Op("SetOnButnTexture", &SwatchShop::SetOnButnTexture)
      .Op("SetTheColor", &SwatchShop::SetTheColor)
      .Op("SkinRewadAds", &SwatchShop::SkinRewadAds)
      .Op("SkinGet", &SwatchShop::SkinGet)
      .Op("FailAd", &SwatchShop::FailAd)
      .Op("backbtn", &SwatchShop::backbtn)
      .Op("delya_Some", &SwatchShop::delya_Some)
      .Op("ScaleChnage", &SwatchShop::ScaleChnage);
}
