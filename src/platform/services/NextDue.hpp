// The order in which queued notices of the stand-ins are delivered: the earliest due first,
// then the first posted; a notice posted in this frame (by a handler) waits for the next.
#pragma once

#include <cstdint>
#include <utility>

namespace rr {

// The next notice of `items` (each with `postedFrame`, `dueUs` and `seq`) due in `frame` at
// `nowUs`, or items.end().
template <class Items>
auto NextDue(Items& items, uint64_t frame, int64_t nowUs) {
  auto best = items.end();
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->postedFrame >= frame || it->dueUs > nowUs) continue;
    if (best == items.end() || it->dueUs < best->dueUs || (it->dueUs == best->dueUs && it->seq < best->seq)) best = it;
  }
  return best;
}

// Moves the next due notice into `out`; false when none is due.
template <class Items>
bool TakeNextDue(Items& items, uint64_t frame, int64_t nowUs, typename Items::value_type& out) {
  auto it = NextDue(items, frame, nowUs);
  if (it == items.end()) return false;
  out = std::move(*it);
  items.erase(it);
  return true;
}

}  // namespace rr
