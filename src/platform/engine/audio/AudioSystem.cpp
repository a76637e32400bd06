/*
 * Moves the world's audio sources on each frame and keeps a log of what they did. Sources register
 * once and call Record themselves when their state changes, while BeginFrame drops references to
 * destroyed sources and then advances the rest.
 */
#include "platform/engine/audio/AudioSystem.hpp"

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/SceneObject.hpp"

#include <memory>

namespace rr {

AudioSystem& AudioSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  auto s = std::unique_ptr<AudioSystem>(new AudioSystem(world));
  AudioSystem& ref = *s;
  world.AddSystem(std::move(s));
  return ref;
}

void AudioSystem::SetPaused(bool on) { Of(World::Current()).paused = on; }

// Only asks: with no world or no audio system it answers false and adds nothing, unlike SetPaused.
bool AudioSystem::Paused() {
  World* w = World::CurrentOrNull();
  AudioSystem* s = w ? w->GetSystem<AudioSystem>() : nullptr;
  return s && s->paused;
}

void AudioSystem::Register(AudioSource& s) { sources_.push_back(&s); }

void AudioSystem::Record(SoundEvent e, const AudioSource& s) {
  // Clip name and path are kept as text, so a record stays readable after its source is gone.
  records_.push_back({e, s.ClipName(), s.Owner().Path(), double(world_.Clock().realUs) * 1e-6});
}

std::vector<std::string> AudioSystem::Played() const {
  std::vector<std::string> out;
  for (const auto& r : records_)
    if (r.event == SoundEvent::Play || r.event == SoundEvent::Restart) out.push_back(r.clip);
  return out;
}

void AudioSystem::BeginFrame() {
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
  int64_t dt = world_.Clock().unscaledDeltaUs;
  // A source added while this runs waits for the next frame.
  size_t n = sources_.size();
  // Indexing still works if registering a source reallocates the list during the loop.
  for (size_t i = 0; i < n; ++i)
    if (AudioSource* s = sources_[i].Get(); s && (!paused || s->ignorePause)) s->Advance(dt);
}

}  // namespace rr
