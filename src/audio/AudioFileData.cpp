/*
 * Registers the AudioFileData members with the record builder, each under its own name. A member
 * added to the struct stays unknown to the builder until it is listed here too.
 */
#include "audio/AudioFileData.hpp"

void AudioFileData::Reflect(rr::RecordBuilder<AudioFileData>& r) {
  r.Field("soundName", &AudioFileData::soundName)
      .Field("soundClip", &AudioFileData::soundClip)
      .Field("soundPitch", &AudioFileData::soundPitch)
      .Field("dopplerEffect", &AudioFileData::dopplerEffect)
      .Field("volume", &AudioFileData::volume)
      .Field("loop", &AudioFileData::loop)
      .Field("playOnAwake", &AudioFileData::playOnAwake)
      .Field("is_3DAudioSource", &AudioFileData::is_3DAudioSource)
      .Field("pos", &AudioFileData::pos);
}
