/*
 * Each factory sets one source and leaves the other null; Name and Path look at the prefab first,
 * then fall back.
 */
#include "platform/engine/scene/Template.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/scene/Prefab.hpp"

namespace rr {

Template Template::FromPrefab(std::shared_ptr<const Prefab> prefab) {
  Template t;
  t.prefab_ = std::move(prefab);
  return t;
}

Template Template::FromObject(Ref<SceneObject> object) {
  Template t;
  t.object_ = object;
  return t;
}

bool Template::IsEmpty() const { return !prefab_ && !object_; }

std::string Template::Name() const {
  if (prefab_) return prefab_->Name();
  // Looked up at call time, so a null Get() falls through to the empty name.
  if (SceneObject* o = object_.Get()) return o->Name();
  return {};
}

std::string Template::Path() const { return prefab_ ? prefab_->AssetPath() : std::string(); }

}  // namespace rr
