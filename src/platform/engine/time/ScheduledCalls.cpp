/*
 * Keeps a flat list of delayed calls and runs the due ones against scaled game time.
 * Component::Schedule looks a name up in the component's type and hands the operation to Add;
 * RunDue later resolves the owner and invokes it. The owner is held as a handle, so a component
 * destroyed in the meantime is noticed when its call falls due.
 */
#include "platform/engine/time/ScheduledCalls.hpp"

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/RoutineScheduler.hpp"

#include <algorithm>

namespace rr {

void ScheduledCalls::Add(Component& owner, const OpInfo& op, int64_t delayUs) {
  // A negative delay counts as zero, making the call due at the present game time.
  entries_.push_back({clock_.gameUs + std::max<int64_t>(delayUs, 0), nextSeq_++, owner.GetHandle(), &op});
}

void ScheduledCalls::Cancel(const Component& owner, std::string_view name) {
  Handle h = owner.GetHandle();
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == h && (name.empty() || e.op->name == name); });
}

bool ScheduledCalls::IsScheduled(const Component& owner, std::string_view name) const {
  Handle h = owner.GetHandle();
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.owner == h && (name.empty() || e.op->name == name); });
}

void ScheduledCalls::RunDue() {
  // Calls added while this pass runs get a seq at or above this limit, so an operation that
  // schedules itself again with no delay cannot keep the loop going.
  const uint64_t limit = nextSeq_;
  for (;;) {
    // The earliest due call that was scheduled before this pass began. Calls may schedule and
    // cancel others, so the list is searched afresh each time.
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->seq >= limit || it->dueUs > clock_.gameUs) continue;
      // Ties go to the lower seq: of two calls due at 500, seq 4 runs before seq 7.
      if (best == entries_.end() || it->dueUs < best->dueUs || (it->dueUs == best->dueUs && it->seq < best->seq))
        best = it;
    }
    if (best == entries_.end()) return;
    // Copied and erased before the invoke, because the operation may change entries_ and
    // invalidate the iterator, and a throw must not leave the call to run again.
    Entry e = *best;
    entries_.erase(best);
    auto* c = static_cast<Component*>(ObjectTable::Resolve(e.owner));
    if (!c) continue;  // owner destroyed: its calls went with it
    try {
      e.op->invoke(*c, OpArg{});
    } catch (...) {
      LogUnhandled(World::HookName(*c, "") + e.op->name + " (scheduled)");
    }
  }
}

// --- Component scheduling API ---

void Component::Schedule(std::string_view operation, float seconds) {
  const OpInfo* op = type_ ? type_->FindOp(operation) : nullptr;
  if (!op) {
    Log::Error("{} has no operation \"{}\" to schedule", type_ ? type_->name : "component", operation);
    return;
  }
  // RunDue invokes with an empty OpArg, so only operations without an argument can be accepted.
  if (op->arg != ArgKind::None) {
    Log::Error("{}.{} takes an argument and cannot be scheduled by name", type_->name, operation);
    return;
  }
  if (!IsAlive() || destroying_) return;
  World::Current().Scheduled().Add(*this, *op, detail::SecondsToMicros(seconds));
}

void Component::CancelScheduled(std::string_view operation) {
  // ScheduledCalls::Cancel takes an empty name as a match for everything; CancelAllScheduled is
  // the way to ask for that.
  if (operation.empty()) return;
  World::Current().Scheduled().Cancel(*this, operation);
}

void Component::CancelAllScheduled() { World::Current().Scheduled().Cancel(*this, {}); }

bool Component::IsScheduled(std::string_view operation) const {
  return World::Current().Scheduled().IsScheduled(*this, operation);
}

}  // namespace rr
