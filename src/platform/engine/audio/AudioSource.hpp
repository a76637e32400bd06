// A sound player on a scene object. Play starts its clip from the beginning (a source that is
// playing restarts: one voice per source); Stop stops it. From the next frame on, playback
// time moves on with real time times the pitch (the time scale does not slow sound), and a clip that is not looping
// stops by itself on the first frame its time reaches its length. A source plays its clip
// when it is enabled if `playOnEnable` is set (play on awake), and stops when it is switched
// off. The global audio pause (AudioSystem) holds every source where it is, except those with
// `ignorePause` (the UI's own sounds, heard over a paused game); they still count as playing.
#pragma once

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <string>

namespace rr {

class AudioSource : public Component {
 public:
  AssetRef<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnEnable = false;
  bool mute = false;
  float spatialBlend = 0;  // 0: flat, 1: fully positional
  float minDistance = 1;
  float maxDistance = 500;
  float dopplerLevel = 1;
  MixerGroup output;
  bool ignorePause = false;

  ~AudioSource() override { LiveList<AudioSource>::Remove(this); }
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  float PlaybackTime() const { return float(positionUs_ / 1e6); }
  void SetPlaybackTime(float seconds);
  // Its volume through its mixer group (0 when muted).
  float EffectiveVolume() const;
  std::string ClipName() const;

  // Moves playback on by real time (the audio system calls it each frame).
  void Advance(int64_t realUs);

  static void Reflect(TypeBuilder<AudioSource>& t);

 private:
  friend class LiveList<AudioSource>;
  LiveHook liveHook_;  // the enabled sources, which the sound device reads each frame
  bool playing_ = false;
  double positionUs_ = 0;            // microseconds, so a 1 s clip ends on exactly the 50th frame
  uint64_t playFrame_ = UINT64_MAX;  // the frame Play was called in: playback moves from the next
};

}  // namespace rr
