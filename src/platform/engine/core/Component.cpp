#include "platform/engine/core/Component.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"

namespace rr {

Transform& Component::GetTransform() const { return owner_->transform; }

void Component::SetEnabled(bool enabled) { World::Current().SetComponentEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const { return live_ && owner_ && owner_->ActiveInHierarchy(); }

}  // namespace rr

// The frame loop's cost per update follows the component's size (see the member order).
static_assert(sizeof(rr::Component) <= 56, "Component grew: keep its hot fields within one cache line");
