// The sound of a truck's engine: a looping clip (the clip at kDefaultClip unless another is
// given) played by an AudioSource on the same object while the vehicle's engine runs, its
// pitch following the engine's RPM between idle and the limiter and its loudness rising with
// the throttle. It adds the AudioSource when the object has none. Put it on a truck next to
// its VehicleController.
#pragma once

#include "platform/engine/audio/AudioClip.hpp"
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

namespace rr {

class AudioSource;
class VehicleController;

class EngineSound : public Component {
 public:
  static constexpr const char* kDefaultClip = "audio/synth/engine idle";
  AssetRef<AudioClip> clip;  // kDefaultClip when not set
  float idlePitch = 0.8f;
  float maxPitch = 2.1f;
  float idleVolume = 0.45f;
  float fullVolume = 0.8f;
  MixerGroup output;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  AudioSource* Source() const;

  static void Reflect(TypeBuilder<EngineSound>& t);

 private:
  VehicleController* Vehicle() const;
  float throttle_ = 0;  // eased, so the note does not jump
};

}  // namespace rr
