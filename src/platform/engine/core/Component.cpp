/*
 * Connects the component base to its object and world, and holds the cast cache behind As.
 * CastOffset keeps byte offsets in a table on the component type, indexed by cast key, so later
 * casts skip the probe.
 */
#include "platform/engine/core/Component.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"

namespace rr {

uint32_t detail::NewCastKey() {
  static uint32_t next = 0;
  return next++;
}

std::ptrdiff_t Component::CastOffset(uint32_t key, void* (*probe)(Component&)) {
  auto answer = [&] {
    void* p = probe(*this);
    // Zero is a valid offset, so a failed cast needs its own marker, which is cached too.
    return p ? static_cast<char*>(p) - reinterpret_cast<char*>(this) : kNotA;
  };
  // Without a type there is no table, so the probe runs each time.
  if (!type_) return answer();
  std::vector<std::ptrdiff_t>& known = type_->castOffsets;
  if (key >= known.size()) known.resize(key + 1, ComponentType::kCastUnknown);
  if (known[key] == ComponentType::kCastUnknown) known[key] = answer();
  return known[key];
}

Transform& Component::GetTransform() const { return owner_->transform; }

void Component::SetEnabled(bool enabled) { World::Current().SetComponentEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const { return live_ && owner_ && owner_->ActiveInHierarchy(); }

}  // namespace rr

// The frame loop's cost per update follows the component's size (see the member order).
static_assert(sizeof(rr::Component) <= 56, "Component grew: keep its hot fields within one cache line");
