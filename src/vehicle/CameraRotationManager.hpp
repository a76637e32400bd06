// The showcase orbit camera of the garage and of the level's celebration view. It circles
// `target` at `distance`, `height` metres above the orbit point, and looks at it. A horizontal
// drag (the left mouse button or one finger) turns it, a vertical drag tilts it within
// [`minVerticalAngle`, `maxVerticalAngle`]; letting go after a swipe keeps it turning (a flick)
// at up to ±20 × `inertia` degrees per second, slowing by `friction` per second until it drops
// under `minRotationPower`. Left alone with `autoRotate` on, it turns slowly by itself and its
// height eases back to `defaultHeight`. Two fingers pinching and the mouse wheel change
// `distance` within [`minZoomDistance`, `maxZoomDistance`]. A press that lands on a UI button is
// the button's, not the camera's.
//
// Each frame, in order: input, idle turn, zoom, height return, follow. Every change of angle,
// distance or height puts the camera straight on its orbit; the follow step only glides after a
// target that moves.
//
// The flick's rate is the swipe's width over the game time since the last physics step; that is
// zero on a frame that ends on a physics step and while the game is paused, and then the flick
// takes the full rate in the swipe's direction (none for a swipe of no width). A release over a
// button ends the drag without a flick, so the camera never follows a pointer with nothing held.
//
// `onPointerDown` is raised on the first accepted press once 0.85 s (scaled) have passed since
// start, `onPointerUp` on the release that follows it. The component may be switched off and on
// freely: switching off drops any drag and flick, switching on puts the camera on its orbit.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class CameraRotationManager : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> target;
  float distance = 5;
  float height = 2;
  float defaultHeight = 2;
  float heightResetSpeed = 2;
  float minVerticalAngle = -20;
  float maxVerticalAngle = 60;
  bool autoRotate = false;
  float autoRotationSpeed = 0.7f;
  float autoRotationTransitionSpeed = 0.5f;
  bool enableSwipeRotation = true;
  float inertia = 5;
  float friction = 2;
  float swipePowerMultiplier = 1;
  float rotationSpeedMultiplier = 0.3f;
  float verticalRotationSpeedMultiplier = 0.2f;
  float minRotationPower = 0.1f;
  bool enableZoom = true;
  float zoomSpeed = 2;
  float minZoomDistance = 2;
  float maxZoomDistance = 10;
  float followSpeed = 5;
  rr::SceneEvent onPointerDown;
  rr::SceneEvent onPointerUp;
  bool isDragging = false;
  bool isPointerChecked = false;
  bool canCheckPointerDown = false;
  rr::Vec3 startMousePosition;
  rr::Vec3 previousMousePosition;
  float rotationPower = 0;
  bool applyingSmoothRotation = false;
  float currentAutoRotationSpeed = 0;
  float currentHorizontalAngle = 0;
  float currentVerticalAngle = 0;

  // Places the camera and arms the pointer events 0.85 s later.
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Turns the orbit (degrees; the vertical part clamped) and places the camera.
  void Rotate(float horizontal, float vertical);
  // Puts the camera on its orbit, looking at the target; nothing without a target.
  void UpdateCameraPosition();
  // The orbit position for the present angles, distance and height; false without a target.
  bool OrbitPosition(rr::Vec3& position) const;
  // The flick rate of a swipe `dx` pixels wide over `seconds`, within ±`limit`: 0 for no width,
  // the full limit in the swipe's direction when no time has passed.
  static float FlickRate(float dx, float seconds, float limit);
  // Arms `onPointerDown` / `onPointerUp` (scheduled at start).
  void EnablePointerChecks();

  static void Reflect(rr::TypeBuilder<CameraRotationManager>& t);

 private:
  void HandleInput();
  void Press(rr::Vec3 at);
  void Release(rr::Vec3 at);
  void Drag(rr::Vec3 at);
  void Flick();
  void IdleTurn();
  void Zoom();
  void ReturnHeight();
  void Follow();
  bool Idle() const { return autoRotate && !isDragging && !applyingSmoothRotation; }

  int pointerId_ = -1;  // the touch being dragged
};
