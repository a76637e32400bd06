/*
 * Plays a parsed script against a running World. BeforeFrame is called between frames and runs
 * steps one after another until one needs time to pass, fails or quits. Waits and background steps
 * pause on waitUntilUs_; wait-untils and drags are kept in holding_ and asked again through
 * Continue on later frames; the others finish at once in Run. A handler that fails records its
 * message through Fail or Reject and returns false, after which the script goes no further. Input
 * steps only queue events, so their effect is seen after a later frame.
 */
#include "platform/engine/scene/ScriptRunner.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/WallClock.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace rr {

// A field or saved value as a step compares it: its text, and its number when it has one.
struct ScriptFieldValue {
  // Used in messages, and for the comparison when one side has no number.
  std::string text;
  // Empty for a bool, string, vector or reference; these can be compared only with == and !=, as
  // exact text.
  std::optional<double> number;
};

namespace {

using FieldValue = ScriptFieldValue;

// The field's address carries no type, so each case must cast to exactly what its kind stores. An
// empty result means that the kind has no form a script can compare.
std::optional<FieldValue> ReadField(const Component& c, const FieldInfo& f) {
  const void* p = f.Get(static_cast<const void*>(static_cast<const Component*>(&c)));
  const TypeDesc& d = *f.type;
  switch (d.kind) {
    case ValueKind::Bool: return FieldValue{*static_cast<const bool*>(p) ? "true" : "false", std::nullopt};
    case ValueKind::Int: {
      int v = *static_cast<const int*>(p);
      return FieldValue{std::to_string(v), double(v)};
    }
    case ValueKind::Float: {
      float v = *static_cast<const float*>(p);
      // "{}" writes the shortest text that reads back as the same float, so 0.1f shows as 0.1
      // although its double is 0.10000000149. The tolerance in Compare takes up that difference.
      return FieldValue{fmt::format("{}", v), double(v)};
    }
    case ValueKind::Double: {
      double v = *static_cast<const double*>(p);
      return FieldValue{fmt::format("{}", v), v};
    }
    case ValueKind::String: return FieldValue{*static_cast<const std::string*>(p), std::nullopt};
    case ValueKind::Enum: {
      // An enum has both its name and its value, so a script may write either one. A value without
      // a name shows as its digits.
      int v = d.getEnum(p);
      for (const auto& [n, e] : d.enumValues)
        if (e == v) return FieldValue{n, double(v)};
      return FieldValue{std::to_string(v), double(v)};
    }
    case ValueKind::Vec2: {
      // The parts are joined by one space, so a script has to quote the value, as in "1 2.5", and
      // match it exactly.
      Vec2 v = *static_cast<const Vec2*>(p);
      return FieldValue{fmt::format("{} {}", v.x, v.y), std::nullopt};
    }
    case ValueKind::Vec3: {
      Vec3 v = *static_cast<const Vec3*>(p);
      return FieldValue{fmt::format("{} {} {}", v.x, v.y, v.z), std::nullopt};
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      // A handle that resolves to nothing reads as "null", which a script can expect like any
      // other text.
      Object* o = ObjectTable::Resolve(d.getHandle(p));
      if (!o) return FieldValue{"null", std::nullopt};
      if (auto* so = dynamic_cast<SceneObject*>(o)) return FieldValue{so->Path(), std::nullopt};
      // What is not a SceneObject is taken to be a Component without a check, so a third kind of
      // Object in the table would need its own case here.
      return FieldValue{static_cast<Component*>(o)->Owner().Path(), std::nullopt};
    }
    // An event field, for one, ends up here, and ReadFieldOf then rejects the line.
    default: return std::nullopt;
  }
}

// Unlike the parser's check this lets "inf" and "nan" through, so a caller that needs a finite
// number must test for it.
bool ToNumber(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool Compare(double a, const std::string& op, double b) {
  // The tolerance is 1e-4 for targets up to 1 and grows with larger ones: for 2000 it is 0.2, so
  // 2000.1 equals 2000. The strict < and > do not use it, so 5.0001 is both == 5 and > 5. A NaN in
  // `a` fails all six operators, != included.
  double tol = 1e-4 * std::max(1.0, std::fabs(b));
  if (op == "==") return std::fabs(a - b) <= tol;
  if (op == "!=") return std::fabs(a - b) > tol;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b + tol;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b - tol;
  return false;
}

}  // namespace

ScriptRunner::ScriptRunner(World& world, Script script) : world_(world), script_(std::move(script)) {
  // Flushed after each line, so the output is there even if the process ends abruptly.
  out = [](const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  };
  for (size_t i = 0; i < script_.steps.size(); ++i)
    if (script_.steps[i].kind == ScriptStep::Kind::ExpectLog) {
      // Found before the run starts, because a text may be logged long before the step that
      // expects it. Steps with the same text share one flag, and lastLogStep_ ends up as the index
      // of the last such step.
      logSeen_[script_.steps[i].args[0]] = false;
      lastLogStep_ = i;
    }
  // Without an expect log step nothing is captured and ReadLog returns at once.
  if (!logSeen_.empty()) log_ = std::make_unique<LogCapture>();
}

// Destroying log_ needs the complete LogCapture type, which this file has.
ScriptRunner::~ScriptRunner() = default;
ScriptRunner::ScriptRunner(ScriptRunner&&) noexcept = default;

// Finishes what an earlier frame left pending, then goes on with new steps. A timed wait and a
// held step are never pending together, since starting either one leaves the loop.
void ScriptRunner::BeforeFrame() {
  if (quit_ || Failed()) return;
  ReadLog();
  // Plain waits end through the same code, so the flag makes sure that only a background step
  // lifts the suspension.
  auto endBackground = [this] {
    if (background_) world_.Suspend("background", false);
    background_ = false;
  };
  // -1 stands for no wait. The wait ends at the first call at or after its time, so it may last
  // part of a frame longer than written.
  if (waitUntilUs_ >= 0) {
    if (world_.Clock().realUs < waitUntilUs_) return;
    waitUntilUs_ = -1;
    endBackground();
  }
  if (holding_ != kNone) {
    // False means still busy or just failed. After a failure holding_ stays set, but the test at
    // the top stops the next call.
    if (!Continue(script_.steps[holding_])) return;
    holding_ = kNone;
  }
  while (next_ < script_.steps.size() && !quit_ && !Failed()) {
    // next_ moves on before the step runs. That is why a held step is next_ - 1, and why ReadLog
    // can tell that the last expect log has been reached.
    const ScriptStep& s = script_.steps[next_++];
    using K = ScriptStep::Kind;
    if (s.kind == K::Wait || s.kind == K::Background) {
      if (s.kind == K::Background) {
        world_.Suspend("background", true);
        background_ = true;
      }
      // The clock counts whole microseconds: 0.25 seconds adds 250000.
      waitUntilUs_ = world_.Clock().realUs + static_cast<int64_t>(std::llround(s.seconds * 1e6));
      // A wait of 0 is over already and the script continues in the same frame; a background of 0
      // suspends and resumes right here.
      if (world_.Clock().realUs < waitUntilUs_) return;
      waitUntilUs_ = -1;
      endBackground();
      continue;
    }
    if (s.kind == K::WaitUntilActive || s.kind == K::WaitUntilInactive || s.kind == K::WaitUntilStill ||
        s.kind == K::Drag) {
      // False only for a drag with a point off the screen; the failure is already recorded.
      if (!StartHolding(s)) return;
      // A wait-until that already holds goes straight on; a drag always spans frames.
      if (s.kind == K::Drag || !Continue(s)) {
        holding_ = next_ - 1;
        return;
      }
      continue;
    }
    // Run returns false only after recording a failure, so there is nothing more to do here.
    if (!Run(s)) return;
  }
}

bool ScriptRunner::StartHolding(const ScriptStep& s) {
  holdStartUs_ = world_.Clock().realUs;
  holdEndUs_ = holdStartUs_ + static_cast<int64_t>(std::llround(s.seconds * 1e6));
  // Left over from an earlier hold, these would end a drag before it moved or let a wait-until
  // still pass on an old place.
  dragReleased_ = false;
  lastRect_.reset();
  if (s.kind != ScriptStep::Kind::Drag) return true;
  // Both points are checked before anything is queued, so a bad second point does not leave the
  // button down.
  if (!ScreenPoint(s, 0, dragFrom_) || !ScreenPoint(s, 2, dragTo_)) return false;
  // The move goes first so that the press lands on the starting point.
  world_.Input().QueueMouseMove(dragFrom_);
  world_.Input().QueuePress("MouseLeft");
  return true;
}

// True when the held step is over. A drag reports that one call after queueing the release, so a
// frame runs with the release before the next step starts.
bool ScriptRunner::Continue(const ScriptStep& s) {
  if (s.kind != ScriptStep::Kind::Drag) return WaitUntilDone(s);
  if (dragReleased_) return true;  // the release's frame has run
  const int64_t now = world_.Clock().realUs;
  // Tested before the division below, so a drag of 0 seconds never divides by zero. It also puts
  // the mouse exactly on the end point, however late the frame comes.
  if (now >= holdEndUs_) {
    world_.Input().QueueMouseMove(dragTo_);
    world_.Input().QueueRelease("MouseLeft");
    dragReleased_ = true;
    return false;
  }
  // The share of the time gone by, below 1 here. 125000 of 500000 microseconds gives 0.25, so a
  // drag from x 100 to x 300 is at 150.
  const float k = float(double(now - holdStartUs_) / double(holdEndUs_ - holdStartUs_));
  world_.Input().QueueMouseMove(dragFrom_ + (dragTo_ - dragFrom_) * k);
  return false;
}

// The state is checked before the time, so even a timeout of 0 passes if the state holds now.
// False covers both waiting and timing out; only the second records a failure.
bool ScriptRunner::WaitUntilDone(const ScriptStep& s) {
  const std::string& path = s.args[0];
  // Looked up again on each check, since the object may appear or go away during the wait. A
  // missing object is not an error until the timeout, and it does not count as inactive.
  SceneObject* o = world_.Find(path, true);
  if (s.kind == ScriptStep::Kind::WaitUntilStill) {
    // Still: active, and where it was at the last frame's check (a slide has come to rest).
    if (o && o->ActiveInHierarchy()) {
      // Without a way to measure the place on screen, being active is enough.
      if (!screenRect) return true;
      const Rect now = screenRect(*o);
      // The first check only stores the place, so at least two are needed. The match is exact: a
      // very slow slide still counts as moving.
      if (lastRect_ && *lastRect_ == now) return true;
      lastRect_ = now;
    } else {
      // Once hidden, the object has to be seen at the same place twice again.
      lastRect_.reset();
    }
  } else {
    const bool want = s.kind == ScriptStep::Kind::WaitUntilActive;
    if (o && o->ActiveInHierarchy() == want) return true;
  }
  if (world_.Clock().realUs < holdEndUs_) return false;
  const char* state = s.kind == ScriptStep::Kind::WaitUntilActive     ? "active"
                      : s.kind == ScriptStep::Kind::WaitUntilInactive ? "inactive"
                                                                      : "still";
  Fail(s, fmt::format("{} did not become {} within {} s{}", path, state, s.seconds, o ? "" : " (there is no such object)"));
  return false;
}

// `at` is the index of X in s.numbers, with Y right after it. This waits until the step runs
// because it depends on the screen's size at that moment. The edges count as on the screen.
bool ScriptRunner::ScreenPoint(const ScriptStep& s, size_t at, Vec2& point) {
  const double x = s.numbers[at], y = s.numbers[at + 1];
  const int w = Screen::Width(), h = Screen::Height();
  if (x < 0 || y < 0 || x > w || y > h) return Reject(s, fmt::format("{},{} is off the {}x{} screen", x, y, w, h));
  // Script points count down from the top, the input's up from the bottom.
  point = {float(x), float(h - y)};
  return true;
}

bool ScriptRunner::Move(const ScriptStep& s) {
  Vec2 p;
  if (!ScreenPoint(s, 0, p)) return false;
  world_.Input().QueueMouseMove(p);
  return true;
}

// A flag once set stays set, so a text that scrolled by during a wait still counts later.
void ScriptRunner::ReadLog() {
  if (!log_) return;
  for (const LogLine& line : log_->Take())
    for (auto& [text, seen] : logSeen_)
      if (!seen && line.text.find(text) != std::string::npos) seen = true;
  // The flags are updated before the capture is dropped, so the last expect log can still read its
  // answer after this.
  if (next_ > lastLogStep_) log_.reset();  // no expect log ahead: stop keeping lines
}

bool ScriptRunner::ExpectLog(const ScriptStep& s) {
  // Picks up lines logged by steps that ran earlier in this same call of BeforeFrame.
  ReadLog();
  if (!logSeen_[s.args[0]])
    return Fail(s, "no line containing \"" + s.args[0] + "\" was logged since the script started");
  return true;
}

bool ScriptRunner::ExpectScene(const ScriptStep& s) {
  // A scene switch happens at the end of a frame, so a script must let time pass after asking for
  // one.
  const std::string& active = world_.Scenes().ActiveName();
  if (active != s.args[0]) return Fail(s, "expected the scene \"" + s.args[0] + "\", found \"" + active + "\"");
  return true;
}

// Returns false so that a handler can record and leave in one statement. The message reads like:
// play.txt:12: no object "Car".
bool ScriptRunner::Fail(const ScriptStep& s, const std::string& why) {
  failure_ = script_.file + ":" + std::to_string(s.line) + ": " + why;
  return false;
}

// On null the failure is already recorded and the caller only has to return false.
SceneObject* ScriptRunner::FindObject(const ScriptStep& s, const std::string& path) {
  SceneObject* o = world_.Find(path, true);
  if (!o) Fail(s, "no object \"" + path + "\"");
  return o;
}

double ScriptRunner::Seconds() const { return static_cast<double>(world_.Clock().realUs) * 1e-6; }

// For a line that cannot work as written, such as an unknown type or a point off the screen. Fail
// alone is for a game that is not in the expected state.
bool ScriptRunner::Reject(const ScriptStep& s, const std::string& why) {
  badLine_ = true;
  return Fail(s, why);
}

bool ScriptRunner::Run(const ScriptStep& s) {
  using K = ScriptStep::Kind;
  switch (s.kind) {
    case K::Wait:
    case K::WaitUntilActive:
    case K::WaitUntilInactive:
    case K::WaitUntilStill:
    case K::Drag: return true;  // BeforeFrame keeps these over frames
    case K::Press: world_.Input().QueuePress(s.args[0]); return true;
    case K::Release: world_.Input().QueueRelease(s.args[0]); return true;
    case K::Click: return Click(s);
    case K::Move: return Move(s);
    case K::Wheel: world_.Input().QueueScroll(float(s.numbers[0])); return true;
    case K::Call: return Call(s);
    case K::Place: return Place(s);
    case K::Clock: WallClock::Advance(static_cast<int64_t>(s.seconds)); return true;
    case K::Background: return true;  // BeforeFrame keeps it over frames
    case K::SdkClose: {
      // This text stands when there is no sdkClose callback; otherwise the callback can replace it
      // with its own reason.
      std::string why = "no ad SDK in this run";
      if (sdkClose && sdkClose(why)) return true;
      return Fail(s, "sdk close: " + why);
    }
    case K::ExpectActive:
    case K::ExpectInactive: return ExpectActive(s);
    case K::ExpectText: return ExpectText(s);
    case K::ExpectField: return ExpectField(s);
    case K::ExpectPref: return ExpectPref(s);
    case K::ExpectAbsent: return ExpectAbsent(s);
    case K::ExpectPosition: return ExpectPosition(s);
    case K::ExpectLog: return ExpectLog(s);
    case K::ExpectScene: return ExpectScene(s);
    case K::Print: out(s.args[0]); return true;
    case K::PrintPosition: return PrintPosition(s);
    case K::PrintField: return PrintField(s);
    case K::Screenshot: return Screenshot(s);
    // The result is still true: it is the loop condition in BeforeFrame that sees quit_ and stops.
    case K::Quit: quit_ = true; return true;
  }
  return true;
}

Component* ScriptRunner::FindComponent(const ScriptStep& s, SceneObject& o, const std::string& typeName) {
  const ComponentType* t = TypeRegistry::Instance().Find(typeName);
  // A type nobody registered is a bad line, while a known type that this object lacks is an
  // ordinary failure. Both are recorded before null is returned.
  if (!t) {
    Reject(s, "unknown component type " + typeName);
    return nullptr;
  }
  Component* c = o.GetComponent(*t);
  if (!c) Fail(s, o.Path() + " has no " + typeName);
  return c;
}

bool ScriptRunner::ReadFieldOf(const ScriptStep& s, SceneObject& o, const std::string& fieldPath, FieldValue& v) {
  // The parser made sure there is a dot. The first one splits, so "Motor.speed" gives the type
  // "Motor" and the field "speed", and later dots belong to the field name.
  size_t dot = fieldPath.find('.');
  Component* c = FindComponent(s, o, fieldPath.substr(0, dot));
  if (!c) return false;
  const FieldInfo* f = c->Type().FindField(fieldPath.substr(dot + 1));
  if (!f) return Reject(s, c->Type().name + " has no field \"" + fieldPath.substr(dot + 1) + "\"");
  auto r = ReadField(*c, *f);
  if (!r) return Reject(s, fieldPath + " cannot be compared");
  v = *r;
  return true;
}

bool ScriptRunner::CompareValue(const ScriptStep& s, const std::string& what, const FieldValue& v,
                                const std::string& want) {
  double wantNum;
  bool ok;
  // Numbers are compared only when both sides have one, so a float of 2.5 equals "2.50", while a
  // string field "2.5" does not. Otherwise the texts must match exactly, and an ordering operator
  // is refused with its own message.
  if (v.number && ToNumber(want, wantNum)) ok = Compare(*v.number, s.compare, wantNum);
  else if (s.compare == "==") ok = v.text == want;
  else if (s.compare == "!=") ok = v.text != want;
  else return Fail(s, what + " is \"" + v.text + "\", which cannot be compared with " + s.compare);
  if (!ok) return Fail(s, "expected " + what + " " + s.compare + " " + want + ", found " + v.text);
  return true;
}

bool ScriptRunner::Click(const ScriptStep& s) {
  const std::string& path = s.args[0];
  SceneObject* o = FindObject(s, path);
  if (!o) return false;
  std::string why;
  // With a UI the callback decides whether the object can be clicked and gives the reason if not.
  if (click) {
    if (!click(*o, why)) return Fail(s, "cannot click " + path + ": " + why);
    return true;
  }
  // Without a UI, a click raises the object's own onClick event.
  for (const auto& c : o->Components())
    if (const FieldInfo* f = c->Type().FindField("onClick"); f && f->type->kind == ValueKind::Event) {
      // Raised at once, inside this step, on the first component that has such an event; later
      // components are not looked at.
      static_cast<SceneEvent*>(f->Get(static_cast<void*>(c.get())))->Invoke();
      return true;
    }
  return Fail(s, path + " has nothing to click");
}

bool ScriptRunner::CallArgument(const ScriptStep& s, const OpInfo& op, OpArg& arg) {
  const auto& a = s.args;
  const std::string& name = a[2];
  // These two checks make a[3] exist wherever the switch below reads it.
  if (op.arg != ArgKind::None && a.size() < 4) return Reject(s, name + " takes a " + ArgKindName(op.arg) + " argument");
  if (op.arg == ArgKind::None && a.size() > 3) return Reject(s, name + " takes no argument");
  double num = 0;
  switch (op.arg) {
    case ArgKind::None: return true;
    case ArgKind::Bool:
      if (a[3] != "true" && a[3] != "false") return Reject(s, name + " takes true or false");
      arg = OpArg::Bool(a[3] == "true");
      return true;
    case ArgKind::Int:
      // Only what an int holds: a cast of anything larger is undefined.
      if (!ToNumber(a[3], num) || num != std::floor(num) || num < double(std::numeric_limits<int>::min()) ||
          num > double(std::numeric_limits<int>::max()))
        return Reject(s, name + " takes a whole number from -2147483648 to 2147483647, not \"" + a[3] + "\"");
      // The value was read as a double, which holds every 32-bit int exactly, so the limits are
      // exact and the cast loses nothing. "1e3" is accepted as 1000; 2.5 and NaN fail the
      // comparison with floor.
      arg = OpArg::Int(int(num));
      return true;
    case ArgKind::Float:
      if (!ToNumber(a[3], num) || !std::isfinite(num) || std::fabs(num) > double(std::numeric_limits<float>::max()))
        return Reject(s, name + " takes a number within +-3.4e38, not \"" + a[3] + "\"");
      arg = OpArg::Float(float(num));
      return true;
    case ArgKind::String: arg = OpArg::String(a[3]); return true;
    case ArgKind::Object: {
      // The word is taken before any lookup, so an object whose path is just "null" cannot be
      // passed.
      if (a[3] == "null") {
        arg = OpArg::ObjectArg(Handle{});
        return true;
      }
      SceneObject* t = FindObject(s, a[3]);
      if (!t) return false;
      arg = OpArg::ObjectArg(t->GetHandle());
      return true;
    }
  }
  return true;
}

// Object, component, operation and argument are settled in this order, and the operation is called
// only when the four are good, so a failed line changes nothing.
bool ScriptRunner::Call(const ScriptStep& s) {
  const auto& a = s.args;
  SceneObject* o = FindObject(s, a[0]);
  if (!o) return false;
  Component* c = FindComponent(s, *o, a[1]);
  if (!c) return false;
  const OpInfo* op = c->Type().FindOp(a[2]);
  if (!op) return Reject(s, a[1] + " has no operation \"" + a[2] + "\"");
  OpArg arg;
  if (!CallArgument(s, *op, arg)) return false;
  world_.Call(*c, a[2], arg);
  return true;
}

bool ScriptRunner::Place(const ScriptStep& s) {
  const auto& a = s.args;
  SceneObject* o = FindObject(s, a[0]);
  if (!o) return false;
  double v[6] = {};
  // a[1] goes to v[0] and so on. The results are ignored because the parser has already accepted
  // these words as numbers.
  for (size_t i = 1; i < a.size(); ++i) ToNumber(a[i], v[i - 1]);
  o->transform.SetPosition({float(v[0]), float(v[1]), float(v[2])});
  // With only a position given, the object keeps its rotation.
  if (a.size() == 7) o->transform.SetEuler({float(v[3]), float(v[4]), float(v[5])});
  return true;
}

bool ScriptRunner::ExpectActive(const ScriptStep& s) {
  SceneObject* o = FindObject(s, s.args[0]);
  // A missing object fails both forms: it does not count as inactive.
  if (!o) return false;
  bool want = s.kind == ScriptStep::Kind::ExpectActive;
  if (o->ActiveInHierarchy() != want)
    return Fail(s, "expected " + s.args[0] + " to be " + (want ? "active" : "inactive"));
  return true;
}

bool ScriptRunner::ExpectText(const ScriptStep& s) {
  const auto& a = s.args;
  SceneObject* o = FindObject(s, a[0]);
  if (!o) return false;
  for (const auto& c : o->Components())
    if (const FieldInfo* f = c->Type().FindField("text"); f && f->type->kind == ValueKind::String) {
      // The first component with a string field "text" decides, even if a later one would match.
      const auto& text = *static_cast<const std::string*>(f->Get(static_cast<void*>(c.get())));
      if (text != a[1])
        return Fail(s, "expected the text of " + a[0] + " to be \"" + a[1] + "\", found \"" + text + "\"");
      return true;
    }
  return Fail(s, a[0] + " has no text");
}

bool ScriptRunner::ExpectField(const ScriptStep& s) {
  const auto& a = s.args;
  SceneObject* o = FindObject(s, a[0]);
  if (!o) return false;
  FieldValue v;
  if (!ReadFieldOf(s, *o, a[1], v)) return false;
  return CompareValue(s, a[1], v, a[2]);
}

bool ScriptRunner::ExpectPref(const ScriptStep& s) {
  const auto& a = s.args;
  auto kind = ParseStoreKind(a[1]);  // checked when the script was read
  auto stored = world_.Store().Find(a[0]);
  if (!stored) return Fail(s, "no saved value \"" + a[0] + "\"");
  // The kinds must agree before the value is read below, because std::get throws when asked for a
  // type that is not stored.
  if (stored->kind != *kind)
    return Fail(s, "saved value \"" + a[0] + "\" is a " + StoreKindName(stored->kind) + ", not a " + a[1]);
  // A saved string keeps no number, so it is compared as text: "10" does not equal "10.0".
  FieldValue v{stored->ToText(), std::nullopt};
  if (*kind == StoreKind::Int) v.number = double(std::get<int32_t>(stored->value));
  if (*kind == StoreKind::Float) v.number = double(std::get<float>(stored->value));
  return CompareValue(s, "\"" + a[0] + "\"", v, a[2]);
}

bool ScriptRunner::ExpectAbsent(const ScriptStep& s) {
  if (world_.Store().HasKey(s.args[0])) return Fail(s, "expected no saved value \"" + s.args[0] + "\"");
  return true;
}

bool ScriptRunner::ExpectPosition(const ScriptStep& s) {
  const auto& a = s.args;
  SceneObject* o = FindObject(s, a[0]);
  if (!o) return false;
  Vec3 p = o->transform.Position();
  // The parser lets only x, y and z through, so the last case is z.
  double v = a[1] == "x" ? p.x : (a[1] == "y" ? p.y : p.z);
  double want = 0;
  ToNumber(a[3], want);
  if (!Compare(v, a[2], want))
    return Fail(s, fmt::format("expected the {} position of {} {} {}, found {:.3f}", a[1], a[0], a[2], a[3], v));
  return true;
}

bool ScriptRunner::PrintPosition(const ScriptStep& s) {
  SceneObject* o = FindObject(s, s.args[0]);
  if (!o) return false;
  Vec3 p = o->transform.Position();
  // Starts with the clock's real seconds, as in "t=1.50 Car position 0.00 1.00 2.00".
  out(fmt::format("t={:.2f} {} position {:.2f} {:.2f} {:.2f}", Seconds(), s.args[0], p.x, p.y, p.z));
  return true;
}

bool ScriptRunner::PrintField(const ScriptStep& s) {
  SceneObject* o = FindObject(s, s.args[0]);
  if (!o) return false;
  FieldValue v;
  // Takes the same way as expect field, so a field that cannot be compared cannot be printed
  // either.
  if (!ReadFieldOf(s, *o, s.args[1], v)) return false;
  out(fmt::format("t={:.2f} {} {} = {}", Seconds(), s.args[0], s.args[1], v.text));
  return true;
}

bool ScriptRunner::Screenshot(const ScriptStep& s) {
  if (!screenshot) return true;  // no renderer in this run: nothing to capture
  std::string why;
  // The callback explains a failure in `why`, and a capture that fails ends the script like a
  // failed expectation.
  if (!screenshot(s.args[0], why)) return Fail(s, "screenshot failed: " + why);
  return true;
}

}  // namespace rr
