// The minimap: a top-down view that follows one player object. Every frame, after the game
// has moved things, it takes the player's position on the ground (x, z) as the map's centre
// and its heading; the renderer draws `viewSize` metres across around it, turned with the
// player when `rotateWithPlayer` is set. Without a player it keeps its last centre.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class MinimapController : public Component {
 public:
  Ref<SceneObject> player;
  float viewSize = 120;
  bool rotateWithPlayer = false;

  void LateUpdate() override { Follow(); }

  void SetPlayer(Ref<SceneObject> p);
  SceneObject* Player() const { return player.Get(); }
  Vec2 Center() const { return center_; }
  // Degrees clockwise from +Z, seen from above.
  float Heading() const { return heading_; }
  // A world point on the map, -0.5..0.5 across the view (0, 0 is the centre).
  Vec2 MapPoint(Vec3 world) const;

  // The active minimap of the current scene, or null.
  static MinimapController* Current();

  static void Reflect(TypeBuilder<MinimapController>& t);

 private:
  void Follow();
  Vec2 center_{};
  float heading_ = 0;
};

}  // namespace rr
