// A second, simpler profile editor: it edits a UserProfileScriptable asset in memory (nothing is
// saved across launches). When it starts it shows the asset's choices; SelectAvatar and
// SelectFlag pick a picture (an index outside the pictures picks nothing), GetUserName and
// GetUserAge read the controls, SaveProfile writes the choices into the asset.
#pragma once

#include "menus/UserProfileScriptable.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/Dropdown.hpp"
#include "platform/engine/ui/Image.hpp"
#include "platform/engine/ui/TextField.hpp"

#include <cstdint>
#include <string>
#include <vector>

class UserProfileManager : public rr::Component {
 public:
  rr::AssetRef<UserProfileScriptable> userProfileScriptable;
  std::vector<rr::AssetRef<rr::Sprite>> avatars;
  std::vector<rr::AssetRef<rr::Sprite>> flags;
  rr::AssetRef<rr::Sprite> selectedAvatar;
  rr::AssetRef<rr::Sprite> selectedFlag;
  std::vector<rr::Ref<rr::Image>> avatarImages;
  std::vector<rr::Ref<rr::Image>> flagImages;
  rr::Ref<rr::Image> placeHolderForSelectedAvatar;
  rr::Ref<rr::Image> placeHolderForSelectedFlag;
  rr::Ref<rr::TextField> userName_input;
  rr::Ref<rr::Dropdown> userAge_input;
  std::string userName;
  int32_t userAge = 0;

  void OnStart() override;

  void SelectAvatar(int _int);
  void SelectFlag(int _int);
  void GetUserName();
  void GetUserAge();
  void SaveProfile();

  static void Reflect(rr::TypeBuilder<UserProfileManager>& t);

 private:
  static void ShowIn(const rr::Ref<rr::Image>& placeholder, const rr::AssetRef<rr::Sprite>& picture);
};
