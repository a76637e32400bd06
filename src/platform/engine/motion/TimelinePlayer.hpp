// Plays a TimelineAsset on the scene: Play starts at time 0 (`played` is raised, then the
// tracks take their state at 0 and the signals at 0 fire); from the next frame on, each frame
// the time moves on by the frame's scaled time (real time with `realTime`), the tracks follow and the signals passed
// fire in time order. On the first frame at which the time reaches the duration, the tracks
// take their state at the end, the last signals fire and, unless the wrap mode holds or loops,
// the player stops. Stop, and switching the player off while it plays, stop it before the end.
// Every stop raises `stopped` once, naming the player, except when the player is destroyed
// (its scene ends): then it stops quietly. Play while playing does nothing.
// Signals naming unknown types or operations are data errors, found when the player first
// plays.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Event.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/TimelineAsset.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <memory>

#include <string>
#include <vector>

namespace rr {

struct TimelineBinding {
  std::string name;
  Ref<SceneObject> object;
  static void Reflect(RecordBuilder<TimelineBinding>& r);
};

enum class TimelineWrap { None, Hold, Loop };
void ReflectEnum(EnumBuilder<TimelineWrap>& e);

class TimelinePlayer : public Component {
 public:
  AssetRef<TimelineAsset> timeline;
  std::vector<TimelineBinding> bindings;
  bool playOnEnable = false;
  TimelineWrap wrap = TimelineWrap::None;
  bool realTime = false;

  Event<TimelinePlayer&> played;
  Event<TimelinePlayer&> stopped;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  void Stop();
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  double Time() const { return double(timeUs_) / 1e6; }
  double Duration() const;
  // The object a track's target names: a binding, else a path below this object.
  SceneObject* Resolve(const std::string& target) const;

  static void Reflect(TypeBuilder<TimelinePlayer>& t);

 private:
  // Moves the time to `to` (microseconds), posing and firing what lies between; false when a
  // signal stopped or restarted the player.
  bool Span(int64_t fromUs, int64_t toUs, bool includeFrom);
  bool Check();
  int64_t timeUs_ = 0;               // whole microseconds, so a signal at 1 s fires on exactly the 50th frame
  uint64_t playFrame_ = UINT64_MAX;  // the frame Play was called in: time starts moving on the next
  bool playing_ = false;
  bool paused_ = false;
  uint64_t run_ = 0;
  std::weak_ptr<TimelineAsset> checked_;  // the asset whose signals were checked
  bool usable_ = true;
};

}  // namespace rr
