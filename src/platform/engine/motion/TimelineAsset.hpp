// A timeline authored as a data file: tracks that switch objects on and off, move objects
// along keyframes, and call operations at given times.
//
//   { "type": "TimelineAsset", "fields": { "duration": 4,
//       "activations": [ { "target": "Banner", "clips": [ { "start": 0.5, "end": 3 } ] } ],
//       "transforms": [ { "target": "Camera", "position": true, "rotation": true,
//                         "keys": [ { "time": 0, "position": [0, 2, -8], "euler": [10, 0, 0] },
//                                   { "time": 4, "position": [0, 6, -4], "euler": [30, 0, 0] } ] } ],
//       "signals": [ { "target": "", "type": "CutsceneManager",
//                      "keys": [ { "time": 2.5, "call": "playBlast" } ] } ] } }
//
// A track's target names a binding of the player, or else a path below the player's object
// ("" is the player's object itself). An activation track shows its target inside its clips
// (start inclusive, end exclusive) and hides it outside them. A transform track sets the local
// position, rotation and scale it has keys for, straight between keys, and holds the first and
// last key outside them. A `smooth` track (camera moves) curves through its keys instead: each
// inner key is passed at the speed that runs from the key before it to the key after it (a
// Catmull-Rom curve over the key times), and the first and last keys are left and reached at
// rest, so the move eases in and out. Its rotation curves through the keys' euler angles as
// written, so a turn past 180 degrees is written on (170 then 190, not 170 then -170). A signal calls the named
// operation of the target's component of the given type; `arg` is the operation's argument written as text ("true",
// "3", "0.5", "Hello"). The duration is `duration`, or the time of the last clip end or key when it is 0.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rr {

class SceneObject;

struct TimeRange {
  double start = 0, end = 0;
  static void Reflect(RecordBuilder<TimeRange>& r);
};

struct ActivationTrack {
  std::string target;
  std::vector<TimeRange> clips;
  static void Reflect(RecordBuilder<ActivationTrack>& r);
};

struct TransformKey {
  double time = 0;
  Vec3 position{};
  Vec3 euler{};
  Vec3 scale{1, 1, 1};
  static void Reflect(RecordBuilder<TransformKey>& r);
};

struct TransformTrack {
  std::string target;
  bool position = true;
  bool rotation = false;
  bool scale = false;
  bool smooth = false;
  std::vector<TransformKey> keys;
  static void Reflect(RecordBuilder<TransformTrack>& r);
};

struct SignalKey {
  double time = 0;
  std::string call;
  std::string arg;
  static void Reflect(RecordBuilder<SignalKey>& r);
};

struct SignalTrack {
  std::string target;
  std::string type;
  std::vector<SignalKey> keys;
  static void Reflect(RecordBuilder<SignalTrack>& r);
};

class TimelineAsset : public DataAsset {
 public:
  double duration = 0;
  std::vector<ActivationTrack> activations;
  std::vector<TransformTrack> transforms;
  std::vector<SignalTrack> signals;

  double Duration() const;

  using Resolver = std::function<SceneObject*(const std::string& target)>;
  // Sets activation and transform tracks to their state at `time`.
  void Pose(const Resolver& resolve, double time) const;
  struct Signal {
    const SignalTrack* track;
    const SignalKey* key;
    size_t trackIndex, keyIndex;
  };
  // Signals with from < time <= to (from <= time when `includeFrom`), in time order, then in
  // track order.
  std::vector<Signal> SignalsBetween(double from, double to, bool includeFrom) const;
  // Calls the signal's operation on `target`'s component; logs and returns false when it
  // cannot (no such component, or an argument that does not fit).
  static bool Fire(const Signal& s, SceneObject& target);
  // Signals naming an unknown type or operation, or an argument that does not fit, as data
  // errors ("file: /fields/signals/0/keys/1/call: ...").
  std::vector<std::string> CheckSignals() const;

  static void Reflect(RecordBuilder<TimelineAsset>& r);
};

}  // namespace rr
