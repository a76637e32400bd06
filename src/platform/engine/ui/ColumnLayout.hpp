// Stacks the active children of a UI element from the top down, each at its own height, with
// `spacing` between them and `padding` around them (a task list, a menu column). Children are
// laid out in sibling order after every frame's updates, so rows added during a frame line up
// before anything is drawn. With a `fitTarget` (the panel behind the rows), that element's height
// follows the column: the rows plus the paddings, so a list of any length sits on its background.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class ColumnLayout : public Component {
 public:
  float spacing = 4;
  float paddingTop = 0;
  float paddingLeft = 0;
  float paddingRight = 0;
  float paddingBottom = 0;
  Ref<SceneObject> fitTarget;

  void LateUpdate() override;
  // Lays the children out now.
  void Arrange();

  static void Reflect(TypeBuilder<ColumnLayout>& t);
};

}  // namespace rr
