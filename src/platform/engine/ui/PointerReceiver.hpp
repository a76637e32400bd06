// What a component implements to take pointer input from the UI event system. A press goes to
// the nearest object at or above the topmost graphic under the pointer that has an enabled
// receiver; that receiver then gets the drags and the release of the same pointer wherever it
// moves, and a tap when the release lands on it again. Hovering (mouse only) starts and ends
// as the pointer enters and leaves the receiver. Components derive from Component and from
// this interface.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"

namespace rr {

class SceneObject;

struct PointerEvent {
  int pointer = 0;       // touch id; -1 for the mouse; -2 for a scripted click
  Vec2 position;         // screen pixels
  Vec2 pressPosition;    // where the press began
  Vec2 delta;            // movement since the last event of this pointer
  Ref<SceneObject> hit;  // the topmost object under the pointer (null over nothing)
};

class PointerReceiver {
 public:
  virtual ~PointerReceiver() = default;
  virtual void OnPress(const PointerEvent&) {}
  virtual void OnRelease(const PointerEvent&) {}
  virtual void OnTap(const PointerEvent&) {}
  virtual void OnDragMove(const PointerEvent&) {}
  virtual void OnHoverStart(const PointerEvent&) {}
  virtual void OnHoverEnd(const PointerEvent&) {}
};

}  // namespace rr
