/*
 * Evaluates a timeline at a given time and delivers its signals, while keeping no playback state
 * of its own. A player calls Pose for the state at a time, then SignalsBetween for the keys passed
 * since the last step, and hands each of these to Fire with the target it resolved. CheckSignals
 * is meant to run before playback: it reports the unknown names and unfit arguments that Fire
 * refuses without a message. Both read arguments through ParseArg, so they agree on what fits.
 */
#include "platform/engine/motion/TimelineAsset.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rr {

namespace {

// The argument written as text, read for the operation's argument kind.
bool ParseArg(const OpInfo& op, const std::string& text, OpArg& out) {
  switch (op.arg) {
    // An operation without an argument accepts only empty text, so a stray argument counts as a
    // misfit.
    case ArgKind::None: out = {}; return text.empty();
    case ArgKind::Bool:
      if (text != "true" && text != "false") return false;
      out = OpArg::Bool(text == "true");
      return true;
    case ArgKind::Int: {
      int v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be the number: "12x" stops early at x, and a value too large for int
      // sets ec; both are refused.
      if (ec != std::errc() || p != text.data() + text.size()) return false;
      out = OpArg::Int(v);
      return true;
    }
    case ArgKind::Float: {
      char* end = nullptr;
      float v = std::strtof(text.c_str(), &end);
      // Empty text has to be refused by name, because strtof then stops at the end of the text
      // just as it does after a full number. The finite test turns away "nan", "inf" and overflow
      // such as "1e99".
      if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
      out = OpArg::Float(v);
      return true;
    }
    case ArgKind::String: out = OpArg::String(text); return true;
    case ArgKind::Object: return false;
  }
  return false;
}

// The speed (units per second) at which a smooth track passes keys[k]: from the key before it
// to the key after it, and at rest at the first and last keys.
template <class Get>
Vec3 KeySpeed(const std::vector<const TransformKey*>& keys, size_t k, const Get& get) {
  // Returning here also keeps k - 1 and k + 1 inside the list below. For keys at 0, 1 and 4 s with
  // values 0, 2 and 8, the middle key's speed is (8 - 0) / 4 = 2 per second.
  if (k == 0 || k + 1 >= keys.size()) return {};
  const double span = keys[k + 1]->time - keys[k - 1]->time;
  // Neighbours that share one time would divide by zero, so the key is passed at rest.
  if (span <= 0) return {};
  return (get(*keys[k + 1]) - get(*keys[k - 1])) * float(1.0 / span);
}

// The smooth track's value a share `f` of the way through the segment keys[i - 1] .. keys[i]:
// the cubic that leaves and reaches the two keys at their speeds.
template <class Get>
Vec3 Curve(const std::vector<const TransformKey*>& keys, size_t i, float f, const Get& get) {
  const float h = float(keys[i]->time - keys[i - 1]->time);
  const float f2 = f * f, f3 = f2 * f;
  const Vec3 p0 = get(*keys[i - 1]), p1 = get(*keys[i]);
  // The weights below expect speeds per segment, not per second, hence the factor h; without it,
  // segments of unequal length would meet at different speeds.
  const Vec3 m0 = KeySpeed(keys, i - 1, get) * h, m1 = KeySpeed(keys, i, get) * h;
  // At f = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125. Between values 0 and 2 over 1 s, with
  // speeds 0 and 2, that gives 1 - 0.25 = 0.75, where a straight line would give 1.
  return p0 * (2 * f3 - 3 * f2 + 1) + m0 * (f3 - 2 * f2 + f) + p1 * (3 * f2 - 2 * f3) + m1 * (f3 - f2);
}

}  // namespace

void TimeRange::Reflect(RecordBuilder<TimeRange>& r) {
  r.Field("start", &TimeRange::start).Field("end", &TimeRange::end);
}
void ActivationTrack::Reflect(RecordBuilder<ActivationTrack>& r) {
  r.Field("target", &ActivationTrack::target).Field("clips", &ActivationTrack::clips);
}
void TransformKey::Reflect(RecordBuilder<TransformKey>& r) {
  r.Field("time", &TransformKey::time)
      .Field("position", &TransformKey::position)
      .Field("euler", &TransformKey::euler)
      .Field("scale", &TransformKey::scale);
}
void TransformTrack::Reflect(RecordBuilder<TransformTrack>& r) {
  r.Field("target", &TransformTrack::target)
      .Field("position", &TransformTrack::position)
      .Field("rotation", &TransformTrack::rotation)
      .Field("scale", &TransformTrack::scale)
      .Field("smooth", &TransformTrack::smooth)
      .Field("keys", &TransformTrack::keys);
}
void SignalKey::Reflect(RecordBuilder<SignalKey>& r) {
  r.Field("time", &SignalKey::time).Field("call", &SignalKey::call).Field("arg", &SignalKey::arg);
}
void SignalTrack::Reflect(RecordBuilder<SignalTrack>& r) {
  r.Field("target", &SignalTrack::target).Field("type", &SignalTrack::type).Field("keys", &SignalTrack::keys);
}
void TimelineAsset::Reflect(RecordBuilder<TimelineAsset>& r) {
  r.Field("duration", &TimelineAsset::duration)
      .Field("activations", &TimelineAsset::activations)
      .Field("transforms", &TimelineAsset::transforms)
      .Field("signals", &TimelineAsset::signals);
}

double TimelineAsset::Duration() const {
  // A positive duration wins even over later keys: with 3 here and a signal at 4, the players end
  // at 3 and that signal does not fire. Zero or less means the length is measured from the tracks,
  // and with no clips or keys it is 0.
  if (duration > 0) return duration;
  double end = 0;
  for (const auto& a : activations)
    for (const auto& c : a.clips) end = std::max(end, c.end);
  for (const auto& t : transforms)
    for (const auto& k : t.keys) end = std::max(end, k.time);
  for (const auto& s : signals)
    for (const auto& k : s.keys) end = std::max(end, k.time);
  return end;
}

// The result depends on `time` alone and not on earlier calls, so a player may jump or go back to
// 0 freely. Tracks whose target does not resolve are skipped, and where two tracks set the same
// thing on one object, the later one has the last word.
void TimelineAsset::Pose(const Resolver& resolve, double time) const {
  for (const auto& a : activations) {
    SceneObject* o = resolve(a.target);
    if (!o) continue;
    // As the end is exclusive, clips 0 to 1 and 1 to 2 join without a gap, while a clip ending
    // exactly at the duration leaves its target hidden in the final pose. A track without clips
    // hides its target throughout.
    bool on = std::any_of(a.clips.begin(), a.clips.end(),
                          [&](const TimeRange& c) { return time >= c.start && time < c.end; });
    // SetActive is called only on a change, as this runs on every step.
    if (o->ActiveSelf() != on) o->SetActive(on);
  }
  for (const auto& t : transforms) {
    if (t.keys.empty()) continue;
    SceneObject* o = resolve(t.target);
    if (!o) continue;
    // Keys may be written in any order; they play in time order.
    std::vector<const TransformKey*> keys;
    for (const auto& k : t.keys) keys.push_back(&k);
    // Keys with equal times stay in written order, which allows a jump: with keys at 0, 2, 2 and
    // 5, the first key at 2 ends one segment and the second starts the next.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TransformKey* a, const TransformKey* b) { return a->time < b->time; });
    // The segment keys[i - 1] .. keys[i] that holds `time` (i = 0: before the first key or at
    // it; i = size: at or past the last).
    size_t i = 0;
    // Past these tests `time` lies strictly between the first and last key, so the loop stops at
    // the first key later than `time`.
    if (time >= keys.back()->time) i = keys.size();
    else if (time > keys.front()->time)
      while (i < keys.size() && time >= keys[i]->time) ++i;
    Transform& tr = o->transform;
    if (i == 0 || i == keys.size()) {
      const TransformKey* k = i == 0 ? keys.front() : keys.back();
      if (t.position) tr.SetLocalPosition(k->position);
      if (t.rotation) tr.SetLocalRotation(Quat::Euler(k->euler));
      if (t.scale) tr.SetLocalScale(k->scale);
      continue;
    }
    const TransformKey* a = keys[i - 1];
    const TransformKey* b = keys[i];
    // The divisor is above zero because a's time is at most `time` and b's is greater. With keys
    // at 0, 4 and 6 and time 5, i is 2 and f is (5 - 4) / (6 - 4) = 0.5.
    const float f = float((time - a->time) / (b->time - a->time));
    if (!t.smooth) {
      if (t.position) tr.SetLocalPosition(Lerp(a->position, b->position, f));
      if (t.rotation) tr.SetLocalRotation(Slerp(Quat::Euler(a->euler), Quat::Euler(b->euler), f));
      if (t.scale) tr.SetLocalScale(Lerp(a->scale, b->scale, f));
      continue;
    }
    // The member pointer picks which of the key's vectors to curve, so position, euler angles and
    // scale share one formula.
    auto curve = [&](Vec3 TransformKey::*v) { return Curve(keys, i, f, [v](const TransformKey& k) { return k.*v; }); };
    if (t.position) tr.SetLocalPosition(curve(&TransformKey::position));
    if (t.rotation) tr.SetLocalRotation(Quat::Euler(curve(&TransformKey::euler)));
    if (t.scale) tr.SetLocalScale(curve(&TransformKey::scale));
  }
}

// The returned entries point into this asset's tracks, so the asset must stay alive and its tracks
// unchanged while they are used.
std::vector<TimelineAsset::Signal> TimelineAsset::SignalsBetween(double from, double to, bool includeFrom) const {
  std::vector<Signal> out;
  for (size_t ti = 0; ti < signals.size(); ++ti)
    for (size_t ki = 0; ki < signals[ti].keys.size(); ++ki) {
      double t = signals[ti].keys[ki].time;
      // Leaving out `from` lets back-to-back spans such as 0 to 0.02 and 0.02 to 0.04 deliver a
      // signal at 0.02 once. A signal at 0 has no earlier span, so starting a round needs
      // includeFrom.
      if ((t > from || (includeFrom && t >= from)) && t <= to)
        out.push_back({&signals[ti], &signals[ti].keys[ki], ti, ki});
    }
  // Entries were gathered by track and key, and the stable sort keeps that order among equal
  // times.
  std::stable_sort(out.begin(), out.end(), [](const Signal& a, const Signal& b) { return a.key->time < b.key->time; });
  return out;
}

}  // namespace rr

namespace rr {

bool TimelineAsset::Fire(const Signal& s, SceneObject& target) {
  const ComponentType* type = TypeRegistry::Instance().Find(s.track->type);
  const OpInfo* op = type ? type->FindOp(s.key->call) : nullptr;
  OpArg arg;
  if (!op || !ParseArg(*op, s.key->arg, arg)) return false;  // reported by CheckSignals
  Component* c = target.GetComponent(*type);
  // This depends on the scene and not on the data, so it can only be noticed when the signal
  // fires.
  if (!c) {
    Log::Warn("{} has no {} for the timeline signal {}", target.Path(), type->name, s.key->call);
    return false;
  }
  return World::Current().Call(*c, s.key->call, arg);
}

// Targets are not checked, since what they name depends on the player and its scene.
std::vector<std::string> TimelineAsset::CheckSignals() const {
  std::vector<std::string> errors;
  std::string file = AssetPath().empty() ? std::string("timeline") : AssetPath();
  for (size_t ti = 0; ti < signals.size(); ++ti) {
    const SignalTrack& t = signals[ti];
    std::string at = file + ": /fields/signals/" + std::to_string(ti);
    const ComponentType* type = TypeRegistry::Instance().Find(t.type);
    if (!type) {
      errors.push_back(at + "/type: unknown component type " + t.type);
      // Without the type no operation can be looked up, so the track's keys are passed over.
      continue;
    }
    for (size_t ki = 0; ki < t.keys.size(); ++ki) {
      const SignalKey& k = t.keys[ki];
      std::string kp = at + "/keys/" + std::to_string(ki);
      const OpInfo* op = type->FindOp(k.call);
      OpArg arg;
      // ParseArg would refuse object operations and unwanted arguments too; testing them first
      // gives each its own message.
      if (!op) errors.push_back(kp + "/call: unknown operation " + type->name + "." + k.call);
      else if (op->arg == ArgKind::Object)
        errors.push_back(kp + "/call: " + k.call + " takes an object, which a signal cannot give");
      else if (op->arg == ArgKind::None && !k.arg.empty())
        errors.push_back(kp + "/arg: " + k.call + " takes no argument");
      else if (!ParseArg(*op, k.arg, arg))
        errors.push_back(kp + "/arg: " + k.call + " takes a " + ArgKindName(op->arg) + ", not \"" + k.arg + "\"");
    }
  }
  return errors;
}

}  // namespace rr
