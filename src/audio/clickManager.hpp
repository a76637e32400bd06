// The UI click sound that menus, panels and the in-level HUD play on button presses. Callers go
// through `instance`, the last click manager that started.
#pragma once

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class clickManager : public rr::Component {
 public:
  static inline rr::Ref<clickManager> instance;
  rr::Ref<rr::AudioSource> click_Sounds;

  void OnStart() override;
  void OnDestroy() override;

  // Plays the click from its start.
  void Click_Sound();

  static void Reflect(rr::TypeBuilder<clickManager>& t);
};
