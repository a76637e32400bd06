#include "audio/AudioTypes.hpp"

#include "audio/AudioManager.hpp"
#include "audio/MusicManager.hpp"
#include "audio/SFXManager.hpp"
#include "platform/engine/TypeRegistry.hpp"

void RegisterAudioTypes() {
  auto& r = rr::TypeRegistry::Instance();
  r.Add<SFXManager>("SFXManager");
  r.Add<MusicManager>("MusicManager");
  r.Add<AudioManager>("AudioManager");
}
