/*
 * Resolves exposed parameters to mixer groups and turns group volumes in decibels into linear
 * gain. SetFloat and GetFloat go from parameter name to group name to volume, while Gain climbs
 * from a group through its parents. Links are plain names looked up at each call, and the first
 * match wins, so a later duplicate is never reached.
 */
#include "platform/engine/audio/AudioMixer.hpp"

#include "platform/engine/core/Log.hpp"

#include <cmath>

namespace rr {

void MixerGroupDesc::Reflect(RecordBuilder<MixerGroupDesc>& r) {
  r.Field("name", &MixerGroupDesc::name)
      .Field("parent", &MixerGroupDesc::parent)
      .Field("volume", &MixerGroupDesc::volume);
}
void ExposedParameter::Reflect(RecordBuilder<ExposedParameter>& r) {
  r.Field("name", &ExposedParameter::name).Field("group", &ExposedParameter::group);
}
void MixerGroup::Reflect(RecordBuilder<MixerGroup>& r) {
  r.Field("mixer", &MixerGroup::mixer).Field("group", &MixerGroup::group);
}
void AudioMixer::Reflect(RecordBuilder<AudioMixer>& r) {
  r.Field("groups", &AudioMixer::groups).Field("exposed", &AudioMixer::exposed);
}

MixerGroupDesc* AudioMixer::Group(std::string_view n) {
  for (auto& g : groups)
    if (g.name == n) return &g;
  return nullptr;
}

const MixerGroupDesc* AudioMixer::Group(std::string_view n) const {
  for (const auto& g : groups)
    if (g.name == n) return &g;
  return nullptr;
}

const ExposedParameter* AudioMixer::Parameter(std::string_view n) const {
  for (const auto& p : exposed)
    if (p.name == n) return &p;
  return nullptr;
}

bool AudioMixer::HasGroup(std::string_view g) const { return Group(g) != nullptr; }

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  const ExposedParameter* p = Parameter(parameter);
  // A parameter that names a missing group fails just like an unknown parameter.
  MixerGroupDesc* g = p ? Group(p->group) : nullptr;
  if (!g) {
    Log::Warn("The audio mixer {} has no parameter \"{}\"", AssetPath(), parameter);
    return false;
  }
  // A stored NaN would pass through DecibelsToGain and turn the gain of this group and of those
  // below it into NaN.
  if (std::isnan(db)) {
    Log::Warn("The audio mixer parameter \"{}\" cannot be set to NaN", parameter);
    return false;
  }
  g->volume = db;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
  const ExposedParameter* p = Parameter(parameter);
  const MixerGroupDesc* g = p ? Group(p->group) : nullptr;
  if (!g) return false;
  db = g->volume;
  return true;
}

// Each 20 dB is a factor of ten: -20 gives 0.1 and 0 gives 1. From -80 down the result is exact
// silence instead of 0.0001.
float AudioMixer::DecibelsToGain(float db) { return db <= -80 ? 0.0f : std::pow(10.0f, db / 20.0f); }

float AudioMixer::Gain(std::string_view group) const {
  float gain = 1;
  // Bounded by the group count, so a loop in the data cannot hang.
  const MixerGroupDesc* g = Group(group);
  for (size_t steps = 0; g && steps <= groups.size(); ++steps) {
    gain *= DecibelsToGain(g->volume);
    // A parent name that matches no group ends the climb like a top group.
    g = g->parent.empty() ? nullptr : Group(g->parent);
  }
  return gain;
}

}  // namespace rr
