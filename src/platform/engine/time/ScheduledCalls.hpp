// Calls of a component's own public operations by name after a delay of scaled time.
// Pending calls run once each, in order of due time then of scheduling, in the scheduled-calls
// phase of the frame; a call scheduled during that phase runs in a later frame at the earliest.
#pragma once

#include "platform/engine/core/Ref.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rr {

struct ClockState;
struct OpInfo;
class Component;

class ScheduledCalls {
 public:
  explicit ScheduledCalls(const ClockState& clock) : clock_(clock) {}

  void Add(Component& owner, const OpInfo& op, int64_t delayUs);
  // An empty name cancels every pending call of the component.
  void Cancel(const Component& owner, std::string_view name);
  bool IsScheduled(const Component& owner, std::string_view name) const;
  void RunDue();
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    int64_t dueUs;
    uint64_t seq;
    Handle owner;
    const OpInfo* op;
  };
  const ClockState& clock_;
  std::vector<Entry> entries_;
  uint64_t nextSeq_ = 0;
};

}  // namespace rr
