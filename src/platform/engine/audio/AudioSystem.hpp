// The world's audio without a sound device (headless runs and tests): it moves every playing
// source on by each frame's real time, holds them all while the global audio pause is on, and
// records every play, restart, stop and natural end with the clip, the source's object and
// the time, so tests can read what was heard. The desktop build's device plays from the same
// sources.
#pragma once

#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/World.hpp"

#include <string>
#include <vector>

namespace rr {

class AudioSource;

enum class SoundEvent { Play, Restart, Stop, End };

struct SoundRecord {
  SoundEvent event = SoundEvent::Play;
  std::string clip;
  std::string source;  // the object's path
  double time = 0;     // real seconds since the run began
};

class AudioSystem : public WorldSystem {
 public:
  // The world's audio system, added when missing.
  static AudioSystem& Of(World& world);

  // The global pause of all playing audio (of the current world).
  static void SetPaused(bool paused);
  static bool Paused();

  void BeginFrame() override;

  void Register(AudioSource& s);
  void Record(SoundEvent e, const AudioSource& s);
  const std::vector<SoundRecord>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  // The clips started (plays and restarts), in order.
  std::vector<std::string> Played() const;
  bool paused = false;

 private:
  explicit AudioSystem(World& world) : world_(world) {}
  World& world_;
  std::vector<Ref<AudioSource>> sources_;  // in order of creation
  std::vector<SoundRecord> records_;
};

}  // namespace rr
