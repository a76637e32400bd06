#include "audio/RegisterAudioTypes.hpp"

#include "audio/AudioManager.hpp"
#include "audio/AudiosDataScriptable.hpp"
#include "audio/MusicManager.hpp"
#include "audio/RandomAudioPlayer.hpp"
#include "audio/SFXManager.hpp"
#include "audio/clickManager.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

void RegisterAudioTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.AddDataAsset<AudiosDataScriptable>("AudiosDataScriptable");
  r.Add<SFXManager>("SFXManager");
  r.Add<MusicManager>("MusicManager");
  r.Add<AudioManager>("AudioManager");
  r.Add<clickManager>("clickManager");
  r.Add<RandomAudioPlayer>("RandomAudioPlayer");
}
