/*
 * Works on copies: OnStart takes the pictures and the chosen ones from the profile asset, the
 * select and get methods change this component's own fields, and SaveProfile writes those fields
 * back. The name and the age reach the fields only through GetUserName and GetUserAge, so an edit
 * in the controls is kept only if these run before SaveProfile.
 */
#include "menus/UserProfileManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"

// Shows or hides the whole object that owns the image, so that having no picture chosen leaves no
// blank image on screen.
void UserProfileManager::ShowIn(const rr::Ref<rr::Image>& placeholder, const rr::AssetRef<rr::Sprite>& picture) {
  if (!placeholder) return;
  placeholder->sprite = picture;
  placeholder->Owner().SetActive(bool(picture));
}

void UserProfileManager::OnStart() {
  UserProfileScriptable* asset = userProfileScriptable.Get();
  // Without an asset the lists, images and controls stay as they were set up.
  if (!asset) return;
  avatars = asset->avatars;
  flags = asset->flags;
  selectedAvatar = asset->selectedAvatar;
  selectedFlag = asset->selectedFlag;
  ShowIn(placeHolderForSelectedAvatar, asset->selectedAvatar);
  ShowIn(placeHolderForSelectedFlag, asset->selectedFlag);
  // Pictures and images are paired by position up to the shorter list; an unset picture leaves its
  // image as it was.
  for (size_t i = 0; i < avatarImages.size() && i < avatars.size(); ++i)
    if (avatarImages[i] && avatars[i]) avatarImages[i]->sprite = avatars[i];
  for (size_t i = 0; i < flagImages.size() && i < flags.size(); ++i)
    if (flagImages[i] && flags[i]) flagImages[i]->sprite = flags[i];
  // The saved name appears as the field's placeholder, so the field's own text is not changed.
  if (!asset->userName.empty() && userName_input && userName_input->placeholder)
    userName_input->placeholder->SetText(asset->userName);
  if (userAge_input) userAge_input->SetValueQuietly(asset->userAgeIndex);
}

void UserProfileManager::SelectAvatar(int _int) {
  if (_int < 0 || size_t(_int) >= avatars.size()) return;
  // The pick shows at once in the placeholder, but the asset keeps its former choice until
  // SaveProfile.
  selectedAvatar = avatars[size_t(_int)];
  ShowIn(placeHolderForSelectedAvatar, selectedAvatar);
}

void UserProfileManager::SelectFlag(int _int) {
  if (_int < 0 || size_t(_int) >= flags.size()) return;
  selectedFlag = flags[size_t(_int)];
  ShowIn(placeHolderForSelectedFlag, selectedFlag);
}

void UserProfileManager::GetUserName() {
  if (userName_input) userName = userName_input->text;
}

void UserProfileManager::GetUserAge() {
  if (!userAge_input) return;
  rr::Log::Info(std::string_view(userAge_input->ChosenText()));
  // The position in the drop-down is kept, not an age in years; SaveProfile stores it as
  // userAgeIndex, and OnStart sets the drop-down from it. The chosen text goes only to the log.
  userAge = userAge_input->value;
}

// Overwrites all four choices together with whatever the fields hold; the picture lists are not
// written back.
void UserProfileManager::SaveProfile() {
  UserProfileScriptable* asset = userProfileScriptable.Get();
  if (!asset) return;
  asset->selectedAvatar = selectedAvatar;
  asset->selectedFlag = selectedFlag;
  asset->userName = userName;
  asset->userAgeIndex = userAge;
}

void UserProfileManager::Reflect(rr::TypeBuilder<UserProfileManager>& t) {
  t.Field("userProfileScriptable", &UserProfileManager::userProfileScriptable)
      .Field("avatars", &UserProfileManager::avatars)
      .Field("flags", &UserProfileManager::flags)
      .Field("selectedAvatar", &UserProfileManager::selectedAvatar)
      .Field("selectedFlag", &UserProfileManager::selectedFlag)
      .Field("avatarImages", &UserProfileManager::avatarImages)
      .Field("flagImages", &UserProfileManager::flagImages)
      .Field("placeHolderForSelectedAvatar", &UserProfileManager::placeHolderForSelectedAvatar)
      .Field("placeHolderForSelectedFlag", &UserProfileManager::placeHolderForSelectedFlag)
      .Field("userName_input", &UserProfileManager::userName_input)
      .Field("userAge_input", &UserProfileManager::userAge_input)
      .Field("userName", &UserProfileManager::userName)
      .Field("userAge", &UserProfileManager::userAge)
      .Op("SelectAvatar", &UserProfileManager::SelectAvatar)
      .Op("SelectFlag", &UserProfileManager::SelectFlag)
      .Op("GetUserName", &UserProfileManager::GetUserName)
      .Op("GetUserAge", &UserProfileManager::GetUserAge)
      .Op("SaveProfile", &UserProfileManager::SaveProfile);
}
