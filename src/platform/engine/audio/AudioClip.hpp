// A sound, authored as a data file: its length in seconds and, for the sound device, the
// sound file it plays (a path in the assets folder; none for a silent or synthesised clip).
// Its name is its file name without folder and extension ("audio/coin up.json" is "coin up"),
// unless `name` gives one.
#pragma once

#include "platform/engine/core/TypeRegistry.hpp"

#include <memory>
#include <string>

namespace rr {

class AudioClip : public DataAsset {
 public:
  std::string name;
  float length = 1;
  std::string file;

  std::string Name() const;

  // A clip made in code (tests, synthesised sounds).
  static std::shared_ptr<AudioClip> Make(std::string name, float length);

  static void Reflect(RecordBuilder<AudioClip>& r);
};

}  // namespace rr
