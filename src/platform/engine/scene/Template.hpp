// What Spawn copies: a prefab file or a live object (copied deeply, its internal references
// remapped). An empty template (null in data) spawns nothing.
#pragma once

#include "platform/engine/core/Ref.hpp"

#include <memory>
#include <string>

namespace rr {

class Prefab;
class SceneObject;

class Template {
 public:
  Template() = default;
  static Template FromPrefab(std::shared_ptr<const Prefab> prefab);
  static Template FromObject(Ref<SceneObject> object);

  bool IsEmpty() const;
  explicit operator bool() const { return !IsEmpty(); }
  const std::shared_ptr<const Prefab>& GetPrefab() const { return prefab_; }
  Ref<SceneObject> GetObject() const { return object_; }
  // The name of what would be spawned ("" when empty).
  std::string Name() const;
  // The prefab's asset path, or "" for a live object.
  std::string Path() const;

 private:
  std::shared_ptr<const Prefab> prefab_;
  Ref<SceneObject> object_;
};

}  // namespace rr
