// The mixer: a tree of groups, each with a volume in decibels, that sources play through; a
// source's loudness is scaled by its group's volume and by every group above it. Exposed
// parameters give a group's volume a name the game sets and reads ("musicVolume"). Authored
// as a data file:
//   { "type": "AudioMixer", "fields": {
//       "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" } ],
//       "exposed": [ { "name": "musicVolume", "group": "Music" } ] } }
// The mixer is shared for the run, so a value set in one scene holds in the next.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct MixerGroupDesc {
  std::string name;
  std::string parent;  // empty for a top group
  float volume = 0;    // decibels
  static void Reflect(RecordBuilder<MixerGroupDesc>& r);
};

struct ExposedParameter {
  std::string name;
  std::string group;
  static void Reflect(RecordBuilder<ExposedParameter>& r);
};

class AudioMixer : public DataAsset {
 public:
  std::vector<MixerGroupDesc> groups;
  std::vector<ExposedParameter> exposed;

  // Sets an exposed parameter, in decibels; false (and a log line) when the mixer has no such
  // parameter or the value is not a number.
  bool SetFloat(std::string_view parameter, float decibels);
  // False when there is no such parameter.
  bool GetFloat(std::string_view parameter, float& decibels) const;
  bool HasGroup(std::string_view group) const;
  // The linear gain of a group and the groups above it (1 = 0 dB); 1 for an unknown group.
  float Gain(std::string_view group) const;

  static float DecibelsToGain(float db);
  static void Reflect(RecordBuilder<AudioMixer>& r);

 private:
  MixerGroupDesc* Group(std::string_view name);
  const MixerGroupDesc* Group(std::string_view name) const;
  const ExposedParameter* Parameter(std::string_view name) const;
};

// Where a source's sound goes: a group of a mixer ({ "mixer": { "asset": ... }, "group": ... }).
struct MixerGroup {
  AssetRef<AudioMixer> mixer;
  std::string group;
  bool IsSet() const { return mixer && !group.empty(); }
  float Gain() const { return mixer ? mixer->Gain(group) : 1.0f; }
  static void Reflect(RecordBuilder<MixerGroup>& r);
};

}  // namespace rr
