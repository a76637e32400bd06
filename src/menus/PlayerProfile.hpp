// The player's profile in the menu: a name, an age, an avatar and a flag, kept in the saved
// store ("PlayerNames", "PlayerAges", "Avatars", "Flags", "PlayerProfiles", "Times"). Avatar and
// flag choices are shown and saved at once; the name and age when the player saves. The main
// menu's badge (`mainAvatarPimg`, `mainFlagimg`, `Nametxt`, `agetxt`) shows the saved profile
// when the menu starts and is refreshed on save (its flag also on a flag choice).
//
// The age is edited with − and + (0 to 25) or typed on the number pad that ShowKeyboards opens:
// the typing shows in `DriverAges` as it comes (digits only, at most three), Enter keeps it and
// Escape puts back what was shown before. Only a label that is a whole 32-bit number is saved.
// An avatar or flag index outside its pictures changes and saves nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/Text.hpp"
#include "platform/engine/ui/TextField.hpp"

#include <cstdint>
#include <string>
#include <vector>

class PlayerProfile : public rr::Component {
 public:
  std::vector<rr::Ref<rr::Image>> AvatarImg;
  rr::Ref<rr::Image> MainAvatar;
  rr::Ref<rr::Image> inProfileAvatar;
  rr::Ref<rr::Image> NamePanelAvatar;
  std::vector<rr::Ref<rr::SceneObject>> Barside;
  std::vector<rr::Ref<rr::Image>> FlagImg;
  rr::Ref<rr::Image> MainFlag;
  rr::Ref<rr::Image> namePanelFlag;
  std::vector<rr::Ref<rr::SceneObject>> Barsidef;
  rr::Ref<rr::Text> DriverAges;
  rr::Ref<rr::TextField> DriverNames;
  int32_t countyy = 0;
  rr::Ref<rr::Image> mainAvatarPimg;
  rr::Ref<rr::Image> mainFlagimg;
  rr::Ref<rr::Text> agetxt;
  rr::Ref<rr::Text> Nametxt;
  rr::Ref<rr::Image> flagimgp;

  static constexpr int kMaxAge = 25;
  static constexpr int kAgeDigits = 3;

  void OnStart() override;
  // After every Update: the number pad's Escape is taken here while the menu's back rule (in
  // its Update) still sees the pad open and leaves the panel alone.
  void LateUpdate() override;

  void IncreaseCount();
  void DecreaseCount();
  void SaveProfiles();
  void LoadProfiles();
  void ShowKeyboards(std::string ageInput);
  void SetImages(int no);
  void SetFlags(int no);
  void loadDatas();
  void playSound();

  // The whole text as a 32-bit int; false for anything else ("abc", "", "99999999999", "3 ").
  static bool ReadWholeNumber(const std::string& text, int32_t& out);

  static void Reflect(rr::TypeBuilder<PlayerProfile>& t);

 private:
  void UpdateCountText();
  void ShowBadge();
  void FollowKeyboard();
  static void Show(const rr::Ref<rr::Image>& place, const rr::Ref<rr::Image>& picture);
  static void Mark(const std::vector<rr::Ref<rr::SceneObject>>& markers, int no);
  bool editingAge_ = false;
  std::string ageBeforeEdit_;
};
