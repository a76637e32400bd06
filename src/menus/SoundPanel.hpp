// Sounds and a panel for the animation events of a purchase or a payout: the coin burst, the
// coins counting up, and the collect panel.
#pragma once

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class SoundPanel : public rr::Component {
 public:
  rr::Ref<rr::AudioSource> coinsStart;
  rr::Ref<rr::AudioSource> CoinUp;
  rr::Ref<rr::SceneObject> collectPanel;

  void Coinstart();
  void CoinUpSound();
  void PanelOpen();

  static void Reflect(rr::TypeBuilder<SoundPanel>& t);
};
