// A sound table as a data file: the mixer group its sounds play through and one entry per
// sound. The sound-effect player reads it by key (the first entry of a key wins); each music
// playlist is one such table whose entries' clips form the list.
#pragma once

#include "audio/AudioFileData.hpp"
#include "platform/engine/audio/AudioMixer.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <vector>

class AudiosDataScriptable : public rr::DataAsset {
 public:
  rr::MixerGroup soundAudioMixerGroup;
  std::vector<AudioFileData> audioData;

  static void Reflect(rr::RecordBuilder<AudiosDataScriptable>& r);
};
