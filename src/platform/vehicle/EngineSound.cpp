/*
 * Sets up an AudioSource on enable, then sets its pitch and volume from the vehicle on each late
 * update. The source plays only while a vehicle is found, enabled and has its engine running.
 * Pitch follows the RPM alone, volume the larger of RPM and eased throttle, so both fields of the
 * source are overwritten on each running frame.
 */
#include "platform/vehicle/EngineSound.hpp"

#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

// Looks on this object first and then on its direct parent, so the sound may sit one level below
// the truck but no deeper.
VehicleController* EngineSound::Vehicle() const {
  if (auto* v = Owner().GetComponent<VehicleController>()) return v;
  return Owner().Parent() ? Owner().Parent()->GetComponent<VehicleController>() : nullptr;
}

AudioSource* EngineSound::Source() const { return Owner().GetComponent<AudioSource>(); }

void EngineSound::OnEnable() {
  AudioSource* s = Source();
  if (!s) s = Owner().AddComponent<AudioSource>();
  if (!clip) {
    const std::string path = kDefaultClip;
    clip = AssetRef<AudioClip>(std::dynamic_pointer_cast<AudioClip>(Owner().GetWorld().Assets().Find(path)), path);
  }
  s->clip = clip;
  s->loop = true;
  if (output.IsSet()) s->output = output;
  s->volume = idleVolume;
  s->pitch = idlePitch;
  throttle_ = 0;
}

void EngineSound::OnDisable() {
  if (AudioSource* s = Source()) s->Stop();
}

void EngineSound::LateUpdate() {
  AudioSource* s = Source();
  VehicleController* v = Vehicle();
  if (!s || !s->clip) return;
  const bool running = v && v->engineRunning && v->IsActiveAndEnabled();
  if (!running) {
    if (s->IsPlaying()) s->Stop();
    return;
  }
  // OnEnable only prepares the source; playback starts here, once the engine runs.
  if (!s->IsPlaying() && s->IsActiveAndEnabled()) s->Play();
  // At least 1, so that equal idle and maximum RPM do not divide by zero.
  const float span = std::max(1.0f, v->maxRPM - v->idleRPM);
  const float rev = std::clamp((v->engineRPM - v->idleRPM) / span, 0.0f, 1.0f);
  // Ease towards the pedal over about a tenth of a second of real time.
  const float k = 1 - std::exp(-Clock::UnscaledDelta() * 10);
  throttle_ += (std::clamp(v->throttleInput, 0.0f, 1.0f) - throttle_) * k;
  // Halfway up the RPM range the default pitch is 0.8 + 1.3 * 0.5 = 1.45.
  s->pitch = idlePitch + (maxPitch - idlePitch) * rev;
  s->volume = idleVolume + (fullVolume - idleVolume) * std::max(rev, throttle_);
}

void EngineSound::Reflect(TypeBuilder<EngineSound>& t) {
  t.Field("clip", &EngineSound::clip)
      .Field("idlePitch", &EngineSound::idlePitch)
      .Field("maxPitch", &EngineSound::maxPitch)
      .Field("idleVolume", &EngineSound::idleVolume)
      .Field("fullVolume", &EngineSound::fullVolume)
      .Field("output", &EngineSound::output);
}

}  // namespace rr
