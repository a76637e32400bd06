// A camera: where the scene is seen from (its object's pose) and how wide. The main camera, the
// one the renderer draws, is the enabled camera of the highest `priority`; among cameras of
// that priority, the first one marked `isMain`, or else the first one. A camera that must take
// over for a while (a cutscene's, over the follow camera) has a higher priority and is switched
// on only meanwhile.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/LiveList.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  bool isMain = true;
  int priority = 0;
  Color background{0.45f, 0.62f, 0.85f, 1};

  // The camera the game is seen through, or null.
  static Camera* Main();

  // Where a world point shows on the screen: x, y in pixels (origin bottom-left), z its
  // distance in front of the camera (negative behind it).
  Vec3 ToScreen(Vec3 world) const;

  ~Camera() override { LiveList<Camera>::Remove(this); }
  void OnEnable() override { LiveList<Camera>::Add(this); }
  void OnDisable() override { LiveList<Camera>::Remove(this); }

  static void Reflect(TypeBuilder<Camera>& t);

 private:
  friend class LiveList<Camera>;
  LiveHook liveHook_;
};

}  // namespace rr
