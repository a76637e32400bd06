/*
 * Runs an event's wired calls in order, then raises its run-time listeners. Each call's object and
 * component are looked up just before it runs, so an earlier call can decide whether a later one
 * still finds its target. An exception from one call is logged and the next call still runs.
 */
#include "platform/engine/core/SceneEvent.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"

namespace rr {

void SceneEvent::Invoke(const OpArg& value) {
  // Copy: a call may rewire this event.
  std::vector<PersistentCall> snapshot = calls;
  for (const PersistentCall& call : snapshot) {
    SceneObject* target = call.target.Get();
    if (!target || !call.type || !call.op) continue;
    Component* c = target->GetComponent(*call.type);
    if (!c) {
      Log::Warn("{} has no {} for an event call of {}", target->Path(), call.type->name, call.op->name);
      continue;
    }
    OpArg arg = call.dynamic ? value : call.arg;
    // An int is widened when the operation takes a float, so 3 arrives as 3.0; other kinds are
    // passed on unchanged.
    if (call.op->arg == ArgKind::Float && arg.kind == ArgKind::Int) arg = OpArg::Float(float(arg.i));
    try {
      call.op->invoke(*c, arg);
    } catch (...) {
      LogUnhandled(World::HookName(*c, "") + call.op->name + " (event)");
    }
  }
  try {
    listeners_.Raise();
  } catch (...) {
    LogUnhandled("an event listener");
  }
}

}  // namespace rr
