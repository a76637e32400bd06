#include "audio/SFXManager.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <algorithm>

void SFXManager::OnStart() { StartRoutine(CreatePlayers()); }

rr::Routine SFXManager::CreatePlayers() {
  co_await rr::Wait(1.0);
  rr::SceneObject* parent = rr::World::Current().CreateObject("AudioSourcesParent");
  if (!sfxAudioData) {
    rr::Log::Warn("{}: the sound-effect manager has no sound table; every sound effect is missing", Owner().Path());
    co_return;
  }
  const AudiosDataScriptable& table = *sfxAudioData;
  for (const AudioFileData& entry : table.audioData) {
    // Compared by name rather than looked up by path: a key may hold any character.
    const auto& children = parent->transform.Children();
    bool taken = std::any_of(children.begin(), children.end(),
                             [&](const rr::SceneObject* c) { return c->Name() == entry.soundName; });
    if (taken) continue;
    rr::SceneObject* player = rr::World::Current().CreateObject(entry.soundName, parent);
    auto* source = player->AddComponent<rr::AudioSource>();
    source->clip = entry.soundClip;
    source->pitch = entry.soundPitch;
    source->dopplerLevel = entry.dopplerEffect;
    source->output = table.soundAudioMixerGroup;
    source->loop = entry.loop;
    source->playOnEnable = entry.playOnAwake;
    if (entry.is_3DAudioSource) {
      source->spatialBlend = 1;
      player->transform.SetPosition(entry.pos);
      source->minDistance = 10;
      source->maxDistance = 110;
    }
    if (entry.volume != 0) source->volume = entry.volume;
    sfx_AudioSources.emplace_back(source);
  }
}

rr::AudioSource* SFXManager::Find(const std::string& soundName) const {
  for (const auto& s : sfx_AudioSources)
    if (s && s->Owner().Name() == soundName) return s.Get();
  return nullptr;
}

void SFXManager::PlaySFX(std::string _soundName) {
  if (!IsActiveAndEnabled()) return;
  rr::AudioSource* source = Find(_soundName);
  if (!source) {
    rr::Log::Warn("SFX not found: " + _soundName);
    return;
  }
  if (!source->clip) {
    rr::Log::Warn("No audio clip assigned to: " + _soundName);
    return;
  }
  source->Play();
  rr::Log::Info("Playing SFX: " + _soundName);
}

void SFXManager::StopSFX(std::string _soundName) {
  if (rr::AudioSource* source = Find(_soundName)) source->Stop();
}

void SFXManager::Reflect(rr::TypeBuilder<SFXManager>& t) {
  t.Field("sfxAudioData", &SFXManager::sfxAudioData)
      .Field("sfx_AudioSources", &SFXManager::sfx_AudioSources)
      .Op("PlaySFX", &SFXManager::PlaySFX)
      .Op("StopSFX", &SFXManager::StopSFX);
}
