#include "audio/AudiosDataScriptable.hpp"

void AudiosDataScriptable::Reflect(rr::RecordBuilder<AudiosDataScriptable>& r) {
  r.Field("soundAudioMixerGroup", &AudiosDataScriptable::soundAudioMixerGroup)
      .Field("audioData", &AudiosDataScriptable::audioData);
}
