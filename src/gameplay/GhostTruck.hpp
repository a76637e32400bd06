// The ghost of the level's best run: a see-through copy of the truck's shape that drives the
// recorded run on the current run's clock, so the player races their own best. It has no body
// and no collider: nothing touches it and it touches nothing. It moves after every Update, when
// the run clock of the frame is known, and stays at the run's finish once its recording ends.
#pragma once

#include "core/GhostRecording.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {
class SceneObject;
}

class GhostTruck : public rr::Component {
 public:
  // The see-through colour of every part of the ghost.
  static constexpr rr::Color kColor{0.55f, 0.85f, 1.0f, 0.38f};

  GhostRecording recording;
  // The seconds of the recording being shown.
  float time = 0;

  // A ghost named "Ghost" with `truck`'s shape (its renderers where they are on it now),
  // replaying `recording` from its first pose.
  static GhostTruck* Create(const rr::SceneObject& truck, GhostRecording recording);

  void LateUpdate() override;
  // Shows the recording at `seconds`.
  void ShowAt(float seconds);

  static void Reflect(rr::TypeBuilder<GhostTruck>& t);
};
