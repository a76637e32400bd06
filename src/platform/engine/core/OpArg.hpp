// The argument (or result) of a reflected operation: none, bool, int, float, string or a
// scene object. Data, buttons, timeline signals and scripts pass these.
#pragma once

#include "platform/engine/core/Ref.hpp"

#include <cstdint>
#include <string>

namespace rr {

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind k);

struct OpArg {
  ArgKind kind = ArgKind::None;
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  Handle object{};

  static OpArg None() { return {}; }
  static OpArg Bool(bool v) {
    OpArg a;
    a.kind = ArgKind::Bool;
    a.b = v;
    return a;
  }
  static OpArg Int(int v) {
    OpArg a;
    a.kind = ArgKind::Int;
    a.i = v;
    return a;
  }
  static OpArg Float(float v) {
    OpArg a;
    a.kind = ArgKind::Float;
    a.f = v;
    return a;
  }
  static OpArg String(std::string v) {
    OpArg a;
    a.kind = ArgKind::String;
    a.s = std::move(v);
    return a;
  }
  static OpArg ObjectArg(Handle h) {
    OpArg a;
    a.kind = ArgKind::Object;
    a.object = h;
    return a;
  }
  std::string ToText() const;
};

}  // namespace rr
