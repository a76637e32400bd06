// A profile kept in a data asset for as long as the program runs (UserProfileManager edits it):
// the avatar and flag pictures to choose from, the chosen ones, the name and the position of the
// chosen age.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Sprite.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <string>
#include <vector>

class UserProfileScriptable : public rr::DataAsset {
 public:
  std::vector<rr::AssetRef<rr::Sprite>> avatars;
  std::vector<rr::AssetRef<rr::Sprite>> flags;
  rr::AssetRef<rr::Sprite> selectedAvatar;
  rr::AssetRef<rr::Sprite> selectedFlag;
  std::string userName;
  int32_t userAgeIndex = 0;

  static void Reflect(rr::RecordBuilder<UserProfileScriptable>& r);
};
