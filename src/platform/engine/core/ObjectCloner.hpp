// Deep copies of live objects for Spawn: the whole tree with every reflected field, where
// references into the copied tree (objects, components, event targets, templates) are remapped
// to the copy and references outside it are kept. Run-time state that is not a reflected field
// starts from the constructor, as for any new component.
#pragma once

namespace rr {

class SceneObject;
class World;

class ObjectCloner {
 public:
  // A detached copy: no hook has run yet.
  static SceneObject* Clone(SceneObject& original, World& world);
};

}  // namespace rr
