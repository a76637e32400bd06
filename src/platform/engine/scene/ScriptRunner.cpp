#include "platform/engine/scene/ScriptRunner.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace rr {

namespace {

struct FieldValue {
  std::string text;
  std::optional<double> number;
};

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
      return FieldValue{fmt::format("{}", v), double(v)};
    }
    case ValueKind::Double: {
      double v = *static_cast<const double*>(p);
      return FieldValue{fmt::format("{}", v), v};
    }
    case ValueKind::String: return FieldValue{*static_cast<const std::string*>(p), std::nullopt};
    case ValueKind::Enum: {
      int v = d.getEnum(p);
      for (const auto& [n, e] : d.enumValues)
        if (e == v) return FieldValue{n, double(v)};
      return FieldValue{std::to_string(v), double(v)};
    }
    case ValueKind::Vec3: {
      Vec3 v = *static_cast<const Vec3*>(p);
      return FieldValue{fmt::format("{} {} {}", v.x, v.y, v.z), std::nullopt};
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      Object* o = ObjectTable::Resolve(d.getHandle(p));
      if (!o) return FieldValue{"null", std::nullopt};
      if (auto* so = dynamic_cast<SceneObject*>(o)) return FieldValue{so->Path(), std::nullopt};
      return FieldValue{static_cast<Component*>(o)->Owner().Path(), std::nullopt};
    }
    default: return std::nullopt;
  }
}

bool ToNumber(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool Compare(double a, const std::string& op, double b) {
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
  out = [](const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  };
}

void ScriptRunner::BeforeFrame() {
  if (quit_ || Failed()) return;
  if (waitUntilUs_ >= 0) {
    if (world_.Clock().realUs < waitUntilUs_) return;
    waitUntilUs_ = -1;
  }
  while (next_ < script_.steps.size() && !quit_ && !Failed()) {
    const ScriptStep& s = script_.steps[next_++];
    if (s.kind == ScriptStep::Kind::Wait) {
      waitUntilUs_ = world_.Clock().realUs + static_cast<int64_t>(std::llround(s.seconds * 1e6));
      if (world_.Clock().realUs < waitUntilUs_) return;
      waitUntilUs_ = -1;
      continue;
    }
    if (!Run(s)) return;
  }
}

bool ScriptRunner::Fail(const ScriptStep& s, const std::string& why) {
  failure_ = script_.file + ":" + std::to_string(s.line) + ": " + why;
  return false;
}

SceneObject* ScriptRunner::FindObject(const ScriptStep& s, const std::string& path) {
  SceneObject* o = world_.Find(path, true);
  if (!o) Fail(s, "no object \"" + path + "\"");
  return o;
}

bool ScriptRunner::Run(const ScriptStep& s) {
  using K = ScriptStep::Kind;
  const auto& a = s.args;
  auto component = [&](SceneObject& o, const std::string& typeName) -> Component* {
    const ComponentType* t = TypeRegistry::Instance().Find(typeName);
    if (!t) {
      Fail(s, "unknown component type " + typeName);
      return nullptr;
    }
    Component* c = o.GetComponent(*t);
    if (!c) Fail(s, o.Path() + " has no " + typeName);
    return c;
  };
  auto field = [&](SceneObject& o, const std::string& fieldPath, FieldValue& v) {
    size_t dot = fieldPath.find('.');
    Component* c = component(o, fieldPath.substr(0, dot));
    if (!c) return false;
    const FieldInfo* f = c->Type().FindField(fieldPath.substr(dot + 1));
    if (!f) return Fail(s, c->Type().name + " has no field \"" + fieldPath.substr(dot + 1) + "\"");
    auto r = ReadField(*c, *f);
    if (!r) return Fail(s, fieldPath + " cannot be compared");
    v = *r;
    return true;
  };
  auto compareText = [&](const std::string& what, const FieldValue& v, const std::string& want) {
    double wantNum;
    bool ok;
    if (v.number && ToNumber(want, wantNum)) ok = Compare(*v.number, s.compare, wantNum);
    else if (s.compare == "==") ok = v.text == want;
    else if (s.compare == "!=") ok = v.text != want;
    else return Fail(s, what + " is \"" + v.text + "\", which cannot be compared with " + s.compare);
    if (!ok) return Fail(s, "expected " + what + " " + s.compare + " " + want + ", found " + v.text);
    return true;
  };

  switch (s.kind) {
    case K::Wait: return true;
    case K::Press: world_.Input().QueuePress(a[0]); return true;
    case K::Release: world_.Input().QueueRelease(a[0]); return true;
    case K::Click: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      std::string why;
      if (click) {
        if (!click(*o, why)) return Fail(s, "cannot click " + a[0] + ": " + why);
        return true;
      }
      // Without a UI, a click raises the object's own onClick event.
      for (const auto& c : o->Components())
        if (const FieldInfo* f = c->Type().FindField("onClick"); f && f->type->kind == ValueKind::Event) {
          static_cast<SceneEvent*>(f->Get(static_cast<void*>(c.get())))->Invoke();
          return true;
        }
      return Fail(s, a[0] + " has nothing to click");
    }
    case K::Call: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      Component* c = component(*o, a[1]);
      if (!c) return false;
      const OpInfo* op = c->Type().FindOp(a[2]);
      if (!op) return Fail(s, a[1] + " has no operation \"" + a[2] + "\"");
      OpArg arg;
      if (op->arg != ArgKind::None && a.size() < 4) return Fail(s, a[2] + " takes a " + ArgKindName(op->arg) + " argument");
      if (op->arg == ArgKind::None && a.size() > 3) return Fail(s, a[2] + " takes no argument");
      double num = 0;
      switch (op->arg) {
        case ArgKind::None: break;
        case ArgKind::Bool:
          if (a[3] != "true" && a[3] != "false") return Fail(s, a[2] + " takes true or false");
          arg = OpArg::Bool(a[3] == "true");
          break;
        case ArgKind::Int:
          if (!ToNumber(a[3], num) || num != std::floor(num)) return Fail(s, a[2] + " takes an integer");
          arg = OpArg::Int(int(num));
          break;
        case ArgKind::Float:
          if (!ToNumber(a[3], num)) return Fail(s, a[2] + " takes a number");
          arg = OpArg::Float(float(num));
          break;
        case ArgKind::String: arg = OpArg::String(a[3]); break;
        case ArgKind::Object: {
          SceneObject* t = a[3] == "null" ? nullptr : FindObject(s, a[3]);
          if (!t && a[3] != "null") return false;
          arg = OpArg::ObjectArg(t ? t->GetHandle() : Handle{});
          break;
        }
      }
      world_.Call(*c, a[2], arg);
      return true;
    }
    case K::Place: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      double v[6] = {};
      for (size_t i = 1; i < a.size(); ++i) ToNumber(a[i], v[i - 1]);
      o->transform.SetPosition({float(v[0]), float(v[1]), float(v[2])});
      if (a.size() == 7) o->transform.SetEuler({float(v[3]), float(v[4]), float(v[5])});
      return true;
    }
    case K::ExpectActive:
    case K::ExpectInactive: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      bool want = s.kind == K::ExpectActive;
      if (o->ActiveInHierarchy() != want)
        return Fail(s, "expected " + a[0] + " to be " + (want ? "active" : "inactive"));
      return true;
    }
    case K::ExpectText: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      for (const auto& c : o->Components())
        if (const FieldInfo* f = c->Type().FindField("text"); f && f->type->kind == ValueKind::String) {
          const auto& text = *static_cast<const std::string*>(f->Get(static_cast<void*>(c.get())));
          if (text != a[1]) return Fail(s, "expected the text of " + a[0] + " to be \"" + a[1] + "\", found \"" + text + "\"");
          return true;
        }
      return Fail(s, a[0] + " has no text");
    }
    case K::ExpectField: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      FieldValue v;
      if (!field(*o, a[1], v)) return false;
      return compareText(a[1], v, a[2]);
    }
    case K::ExpectPref: {
      auto kind = ParseStoreKind(a[1]);
      auto stored = world_.Store().Find(a[0]);
      if (!stored) return Fail(s, "no saved value \"" + a[0] + "\"");
      if (stored->kind != *kind)
        return Fail(s, "saved value \"" + a[0] + "\" is a " + StoreKindName(stored->kind) + ", not a " + a[1]);
      FieldValue v{stored->ToText(), std::nullopt};
      if (*kind == StoreKind::Int) v.number = double(std::get<int32_t>(stored->value));
      if (*kind == StoreKind::Float) v.number = double(std::get<float>(stored->value));
      return compareText("\"" + a[0] + "\"", v, a[2]);
    }
    case K::ExpectAbsent:
      if (world_.Store().HasKey(a[0])) return Fail(s, "expected no saved value \"" + a[0] + "\"");
      return true;
    case K::ExpectPosition: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      Vec3 p = o->transform.Position();
      double v = a[1] == "x" ? p.x : (a[1] == "y" ? p.y : p.z);
      double want = 0;
      ToNumber(a[3], want);
      if (!Compare(v, a[2], want))
        return Fail(s, fmt::format("expected the {} position of {} {} {}, found {:.3f}", a[1], a[0], a[2], a[3], v));
      return true;
    }
    case K::Print: out(a[0]); return true;
    case K::PrintPosition: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      Vec3 p = o->transform.Position();
      out(fmt::format("t={:.2f} {} position {:.2f} {:.2f} {:.2f}", static_cast<double>(world_.Clock().realUs) * 1e-6, a[0], p.x, p.y, p.z));
      return true;
    }
    case K::PrintField: {
      SceneObject* o = FindObject(s, a[0]);
      if (!o) return false;
      FieldValue v;
      if (!field(*o, a[1], v)) return false;
      out(fmt::format("t={:.2f} {} {} = {}", static_cast<double>(world_.Clock().realUs) * 1e-6, a[0], a[1], v.text));
      return true;
    }
    case K::Screenshot: {
      if (!screenshot) return true;  // no renderer in this run: nothing to capture
      std::string why;
      if (!screenshot(a[0], why)) return Fail(s, "screenshot failed: " + why);
      return true;
    }
    case K::Quit: quit_ = true; return true;
  }
  return true;
}

}  // namespace rr
