/*
 * Keeps the playback clock of one sound source, made of a playing flag and a position in
 * microseconds. Creation registers the source with the world's audio system, whose frame pass then
 * calls Advance. Play and Stop change the state and record an event there; Advance moves the
 * position and records the natural end.
 */
#include "platform/engine/audio/AudioSource.hpp"

#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

void AudioSource::OnCreate() { AudioSystem::Of(World::Current()).Register(*this); }

void AudioSource::OnEnable() {
  LiveList<AudioSource>::Add(this);
  if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
  // Stop also rewinds, so enabling the source again never resumes the old position.
  Stop();
  LiveList<AudioSource>::Remove(this);
}

void AudioSource::Play() {
  if (!clip) {
    Log::Warn("{}: the audio source has no clip to play", Owner().Path());
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warn("{}: the audio source is switched off and cannot play", Owner().Path());
    return;
  }
  bool restart = playing_;
  playing_ = true;
  positionUs_ = 0;
  // Advance skips this frame, so time that passed before the call is not counted as playback.
  playFrame_ = World::Current().Clock().frame;
  AudioSystem::Of(World::Current()).Record(restart ? SoundEvent::Restart : SoundEvent::Play, *this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  positionUs_ = 0;
  // With no current world the state is still reset and only the record is skipped.
  if (World* w = World::CurrentOrNull()) AudioSystem::Of(*w).Record(SoundEvent::Stop, *this);
}

void AudioSource::SetPlaybackTime(float seconds) {
  double len = clip ? double(clip->length) : 0.0;
  // For a 2 s clip, 5 becomes 2, while -1 and NaN become 0; without a clip the result is 0. At
  // exactly the length, the next Advance that runs ends or wraps the clip.
  double t = std::isnan(seconds) || seconds < 0 ? 0.0 : (len > 0 ? std::min(double(seconds), len) : 0.0);
  positionUs_ = std::round(t * 1e6);
}

float AudioSource::EffectiveVolume() const {
  if (mute) return 0;
  return volume * output.Gain();
}

std::string AudioSource::ClipName() const { return clip ? clip->Name() : std::string(); }

void AudioSource::Advance(int64_t realUs) {
  if (!playing_ || World::Current().Clock().frame == playFrame_) return;
  // A clip cleared during playback ends it here without an End record.
  if (!clip) {
    playing_ = false;
    positionUs_ = 0;
    return;
  }
  // Rounding removes float error: 0.1f is slightly above 0.1, so unrounded, five frames of 20000
  // us would fall just short of it.
  double lenUs = std::round(double(clip->length) * 1e6);
  // A pitch of zero or below holds the position; it never plays backwards.
  positionUs_ += double(realUs) * (pitch > 0 ? double(pitch) : 0.0);
  if (positionUs_ < lenUs) return;
  if (loop && lenUs > 0) {
    // The overshoot is kept so that loops do not drift: on a 1 s clip, 1010000 wraps to 10000. A
    // looping clip of zero length ends below instead.
    positionUs_ = std::fmod(positionUs_, lenUs);
    return;
  }
  playing_ = false;
  positionUs_ = 0;
  AudioSystem::Of(World::Current()).Record(SoundEvent::End, *this);
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnEnable", &AudioSource::playOnEnable)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("dopplerLevel", &AudioSource::dopplerLevel)
      .Field("ignorePause", &AudioSource::ignorePause)
      .Field("output", &AudioSource::output)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

}  // namespace rr
