/*
 * Registers the picture lists, the chosen pictures, the name and the age position, so that the
 * type registry can reach them by name.
 */
#include "menus/UserProfileScriptable.hpp"

void UserProfileScriptable::Reflect(rr::RecordBuilder<UserProfileScriptable>& r) {
  r.Field("avatars", &UserProfileScriptable::avatars)
      .Field("flags", &UserProfileScriptable::flags)
      .Field("selectedAvatar", &UserProfileScriptable::selectedAvatar)
      .Field("selectedFlag", &UserProfileScriptable::selectedFlag)
      .Field("userName", &UserProfileScriptable::userName)
      .Field("userAgeIndex", &UserProfileScriptable::userAgeIndex);
}
