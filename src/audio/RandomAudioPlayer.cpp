#include "audio/RandomAudioPlayer.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"

void RandomAudioPlayer::OnStart() {
  audioSource = Owner().GetComponent<rr::AudioSource>();
  if (!audioSource) {
    rr::Log::Warn("{}: the random audio player needs an audio source on its object", Owner().Path());
    return;
  }
  StartRoutine(Alternate());
}

rr::Routine RandomAudioPlayer::Alternate() {
  for (;;) {
    co_await rr::Wait(4.0);
    if (!audioSource) co_return;
    if (audioSource->IsPlaying()) audioSource->Stop();
    audioSource->clip = rr::Random::Range(0, 1) == 0 ? audioClip1 : audioClip2;
    audioSource->Play();
  }
}

void RandomAudioPlayer::Reflect(rr::TypeBuilder<RandomAudioPlayer>& t) {
  t.Field("audioClip1", &RandomAudioPlayer::audioClip1).Field("audioClip2", &RandomAudioPlayer::audioClip2);
}
