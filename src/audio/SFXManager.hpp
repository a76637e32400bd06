// Plays short sound effects by key from the scene's sound table. One second after it starts it
// makes one player per key (an object named after the key, under the root "AudioSourcesParent",
// not under the manager); until then every key is unknown. A key has one voice: playing it
// again restarts it, while different keys overlap freely. Reached through the audio facade's
// `sfxManager`.
#pragma once

#include "audio/AudiosDataScriptable.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"

#include <string>
#include <vector>

class SFXManager : public rr::Component {
 public:
  rr::AssetRef<AudiosDataScriptable> sfxAudioData;
  std::vector<rr::Ref<rr::AudioSource>> sfx_AudioSources;  // in table order, filled 1 s after start

  void OnStart() override;

  void PlaySFX(std::string _soundName);
  void StopSFX(std::string _soundName);

  static void Reflect(rr::TypeBuilder<SFXManager>& t);

 private:
  rr::Routine CreatePlayers();
  rr::AudioSource* Find(const std::string& soundName) const;
};
