/*
 * Hands out and recycles the slots behind object handles. Free clears a slot, advances its
 * generation and queues its index, and Allocate reuses the most recently freed index before
 * growing the table.
 */
#include "platform/engine/core/Ref.hpp"

namespace rr {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never used, so index 0 with generation 0 is null
  return slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
  static std::vector<uint32_t> free;
  return free;
}

Handle ObjectTable::Allocate(Object* object) {
  auto& s = Slots();
  auto& f = FreeList();
  uint32_t index;
  if (!f.empty()) {
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].object = object;
  return {index, s[index].generation};
}

// A stale or null handle is ignored, so freeing twice cannot queue an index twice. Freeing {5, 3}
// leaves slot 5 at generation 4.
void ObjectTable::Free(Handle h) {
  auto& s = Slots();
  if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
  s[h.index].object = nullptr;
  // Generation 0 marks a null handle, so wrap-around skips it.
  if (++s[h.index].generation == 0) s[h.index].generation = 1;
  FreeList().push_back(h.index);
}

size_t ObjectTable::LiveCount() {
  size_t n = 0;
  for (const auto& slot : Slots())
    if (slot.object) ++n;
  return n;
}

}  // namespace rr
