/*
 * Registers a text name for each play time with the reflection builder.
 */
#include "gameplay/CutscenePlayTime.hpp"

void ReflectEnum(rr::EnumBuilder<CutscenePlayTime>& e) {
  e.Value("None", CutscenePlayTime::None)
      .Value("OnActivate", CutscenePlayTime::OnActivate)
      .Value("OnStart", CutscenePlayTime::OnStart);
}
