/*
 * Orbits a camera around a target, driven by drags, flicks on release, an idle turn, and wheel or
 * pinch zoom. These change two angles, a distance and a height, which OrbitPosition turns into a
 * world position; UpdateCameraPosition applies it at once, while Follow approaches it gradually.
 * Update handles input first and Follow last, so Follow works with that frame's final values. One
 * pointer is tracked from press to release by `pointerId_`, where -1 means none.
 */
#include "vehicle/CameraRotationManager.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"

#include <cmath>
#include <vector>

namespace {

constexpr float kPointerCheckDelay = 0.85f;  // seconds after start
constexpr float kFlickLimitPerInertia = 20;  // degrees per second per unit of inertia
constexpr float kPinchScale = 0.01f;         // metres per pixel per unit of zoom speed

rr::Vec3 ToScreen(rr::Vec2 p) { return {p.x, p.y, 0}; }

bool OverButton(rr::Vec3 at) {
  rr::UiEventSystem* ui = rr::UiEventSystem::Current();
  return ui && ui->IsOverButton({at.x, at.y});
}

// Game time since the last physics step.
float SinceLastPhysicsStep() { return float(rr::World::Current().Clock().fixedAccumulatorUs) * 1e-6f; }

}  // namespace

void CameraRotationManager::OnStart() {
  UpdateCameraPosition();
  // The string is the name under which Reflect registers the method, so a rename has to change
  // both.
  Schedule("EnablePointerChecks", kPointerCheckDelay);
}

void CameraRotationManager::OnEnable() { UpdateCameraPosition(); }

// Drops the gesture, the flick and the idle speed so that the camera is at rest when enabled
// again. Angles, distance and height are kept.
void CameraRotationManager::OnDisable() {
  isDragging = false;
  pointerId_ = -1;
  applyingSmoothRotation = false;
  rotationPower = 0;
  currentAutoRotationSpeed = 0;
}

void CameraRotationManager::EnablePointerChecks() { canCheckPointerDown = true; }

void CameraRotationManager::Update() {
  HandleInput();
  IdleTurn();
  Zoom();
  ReturnHeight();
  Follow();
}

void CameraRotationManager::HandleInput() {
  // `pointer` refers into this vector, so the local copy has to outlive each use below.
  const std::vector<rr::Touch> touches = rr::Input::Touches();
  const rr::Touch* pointer = nullptr;
  if (pointerId_ >= 0) {
    for (const rr::Touch& t : touches)
      if (t.id == pointerId_) pointer = &t;
    if (!pointer) {
      // The pointer went away without a release (a real touch took over from the mouse).
      isDragging = false;
      pointerId_ = -1;
    }
  } else if (!touches.empty() && touches.front().phase == rr::TouchPhase::Began) {
    // Only the first touch can start a gesture, and only in the frame it begins. A finger that
    // lands while another is listed first is not picked up.
    pointer = &touches.front();
  }

  if (pointer) {
    const rr::Vec3 at = ToScreen(pointer->position);
    if (pointer->phase == rr::TouchPhase::Began) {
      // Returning before the id is stored leaves this pointer untracked, so its later movement
      // does not turn the camera.
      if (OverButton(at)) return;
      pointerId_ = pointer->id;
      Press(at);
    } else if (pointer->phase == rr::TouchPhase::Ended || pointer->phase == rr::TouchPhase::Canceled) {
      pointerId_ = -1;
      // The way from the last frame to the release point still counts.
      if (isDragging && enableSwipeRotation) Drag(at);
      // A release over a button ends the drag without a flick; Press has already cleared any
      // earlier one.
      if (OverButton(at)) {
        isDragging = false;
        return;
      }
      Release(at);
    } else if (isDragging && enableSwipeRotation) {
      Drag(at);
    }
  }
  if (applyingSmoothRotation) Flick();
}

void CameraRotationManager::Press(rr::Vec3 at) {
  // The start position stays fixed for the flick, which uses the whole swipe, while the previous
  // position advances with each drag step.
  startMousePosition = previousMousePosition = at;
  applyingSmoothRotation = false;
  rotationPower = 0;
  isDragging = true;
  currentAutoRotationSpeed = 0;
  // The flag pairs the events: a further press raises nothing until a release has cleared it.
  if (canCheckPointerDown && !isPointerChecked) {
    onPointerDown.Invoke();
    isPointerChecked = true;
  }
}

void CameraRotationManager::Release(rr::Vec3 at) {
  isDragging = false;
  if (enableSwipeRotation) {
    // The limit scales with inertia: an inertia of 5 caps the flick at 100 degrees per second.
    rotationPower = FlickRate(swipePowerMultiplier * (at.x - startMousePosition.x), SinceLastPhysicsStep(),
                              kFlickLimitPerInertia * inertia);
    if (std::fabs(rotationPower) > minRotationPower) applyingSmoothRotation = true;
  }
  if (canCheckPointerDown && isPointerChecked) {
    onPointerUp.Invoke();
    isPointerChecked = false;
  }
}

// With a limit of 100, a `dx` of 3 over 0.02 s would be 150 and is held to 100; a `dx` of -3 with
// no elapsed time gives -100. Zero and non-finite `dx` are handled first, because copysign would
// turn them into a full-speed flick. The limit must not be negative, as clamp needs ordered
// bounds.
float CameraRotationManager::FlickRate(float dx, float seconds, float limit) {
  if (dx == 0 || !std::isfinite(dx)) return 0;
  if (!(seconds > 0)) return std::copysign(limit, dx);
  return std::clamp(dx / seconds, -limit, limit);
}

void CameraRotationManager::Drag(rr::Vec3 at) {
  const float dx = at.x - previousMousePosition.x;
  const float dy = at.y - previousMousePosition.y;
  // The vertical part is negated, so a growing screen y lowers the vertical angle for a positive
  // multiplier.
  Rotate(dx * rotationSpeedMultiplier, -dy * verticalRotationSpeedMultiplier);
  previousMousePosition = at;
}

void CameraRotationManager::Flick() {
  const float dt = rr::Clock::Delta();
  Rotate(rotationPower * dt, 0);
  // Friction 2 over a 0.05 s frame leaves 90 % of the speed. The clamp makes a very long frame
  // stop the turn instead of reversing it.
  rotationPower *= 1 - std::clamp(friction * dt, 0.0f, 1.0f);
  // Proportional decay only approaches zero, so this threshold is what ends the flick.
  if (std::fabs(rotationPower) < minRotationPower) applyingSmoothRotation = false;
}

void CameraRotationManager::IdleTurn() {
  if (!Idle()) return;
  const float dt = rr::Clock::Delta();
  // Closes a share of the remaining gap each frame: toward 10 with a share of 0.1, the speed goes
  // 0, 1, 1.9. A press resets it to 0, so the turn builds up again from rest.
  currentAutoRotationSpeed +=
      (autoRotationSpeed - currentAutoRotationSpeed) * std::clamp(autoRotationTransitionSpeed * dt, 0.0f, 1.0f);
  Rotate(currentAutoRotationSpeed * dt, 0);
}

void CameraRotationManager::Zoom() {
  if (!enableZoom) return;
  if (const float w = rr::Input::Scroll(); w != 0) {
    distance = std::clamp(distance - w * zoomSpeed, minZoomDistance, maxZoomDistance);
    UpdateCameraPosition();
  }
  const std::vector<rr::Touch> touches = rr::Input::Touches();
  // A pinch needs exactly two touches; a third finger suspends it.
  if (touches.size() != 2) return;
  const rr::Touch& a = touches[0];
  const rr::Touch& b = touches[1];
  // Subtracting each delta rebuilds where the fingers were, so no gap has to be stored between
  // frames.
  const rr::Vec2 before = (a.position - a.delta) - (b.position - b.delta);
  const rr::Vec2 now = a.position - b.position;
  const float gapBefore = std::sqrt(before.x * before.x + before.y * before.y);
  const float gapNow = std::sqrt(now.x * now.x + now.y * now.y);
  // Spreading the fingers moves the camera closer: a gap growing from 100 to 150 pixels at zoom
  // speed 2 shortens the distance by 1.
  distance = std::clamp(distance + (gapBefore - gapNow) * zoomSpeed * kPinchScale, minZoomDistance, maxZoomDistance);
  UpdateCameraPosition();
}

void CameraRotationManager::ReturnHeight() {
  if (!Idle()) return;
  height += (defaultHeight - height) * std::clamp(heightResetSpeed * rr::Clock::Delta(), 0.0f, 1.0f);
  // This puts the camera directly on the orbit point, so in such a frame Follow has no gap left to
  // close.
  UpdateCameraPosition();
}

void CameraRotationManager::Follow() {
  rr::Vec3 orbit;
  if (!OrbitPosition(orbit)) return;
  rr::Transform& tr = GetTransform();
  // Capped at 1 so that a long frame lands on the orbit point instead of passing it. Speed 5 over
  // 0.02 s covers a tenth of the gap.
  const float share = std::clamp(followSpeed * rr::Clock::Delta(), 0.0f, 1.0f);
  const rr::Vec3 at = rr::Lerp(tr.Position(), orbit, share);
  // Aimed from the eased position, not the orbit point, so the target stays centred while the
  // camera lags behind.
  const rr::Vec3 look = target->transform.Position() - at;
  tr.SetPositionAndRotation(at, rr::LengthSquared(look) > 1e-12f ? rr::Quat::LookRotation(look) : tr.Rotation());
}

void CameraRotationManager::Rotate(float horizontal, float vertical) {
  if (!target) {
    rr::Log::Warn("Target is not assigned. Assign a target transform to rotate around it.");
    return;
  }
  currentHorizontalAngle += horizontal;
  // Only the vertical angle is limited. The horizontal one runs on past 360, which gives the same
  // orientation as its wrapped value.
  currentVerticalAngle = std::clamp(currentVerticalAngle + vertical, minVerticalAngle, maxVerticalAngle);
  UpdateCameraPosition();
}

// Returns false and leaves `position` untouched when there is no target, so callers must test the
// result.
bool CameraRotationManager::OrbitPosition(rr::Vec3& position) const {
  const rr::SceneObject* t = target.Get();
  if (!t) return false;
  const rr::Quat orbit = rr::Quat::Euler(currentVerticalAngle, currentHorizontalAngle, 0);
  // Height is added after the rotation, along world up, so tilting does not affect it. With the
  // target at the origin, both angles 0, distance 10 and height 2, the result is (0, 2, -10).
  position = t->transform.Position() + orbit * rr::Vec3{0, 0, -distance} + rr::Vec3::Up() * height;
  return true;
}

void CameraRotationManager::UpdateCameraPosition() {
  rr::Vec3 at;
  if (!OrbitPosition(at)) return;
  rr::Transform& tr = GetTransform();
  const rr::Vec3 look = target->transform.Position() - at;
  // A camera practically on top of the target has no direction to look in, so it keeps its present
  // rotation.
  tr.SetPositionAndRotation(at, rr::LengthSquared(look) > 1e-12f ? rr::Quat::LookRotation(look) : tr.Rotation());
}

void CameraRotationManager::Reflect(rr::TypeBuilder<CameraRotationManager>& t) {
  using C = CameraRotationManager;
  // Running state such as the angles and drag flags is registered along with the settings.
  t.Field("target", &C::target)
      .Field("distance", &C::distance)
      .Field("height", &C::height)
      .Field("defaultHeight", &C::defaultHeight)
      .Field("heightResetSpeed", &C::heightResetSpeed)
      .Field("minVerticalAngle", &C::minVerticalAngle)
      .Field("maxVerticalAngle", &C::maxVerticalAngle)
      .Field("autoRotate", &C::autoRotate)
      .Field("autoRotationSpeed", &C::autoRotationSpeed)
      .Field("autoRotationTransitionSpeed", &C::autoRotationTransitionSpeed)
      .Field("enableSwipeRotation", &C::enableSwipeRotation)
      .Field("inertia", &C::inertia)
      .Field("friction", &C::friction)
      .Field("swipePowerMultiplier", &C::swipePowerMultiplier)
      .Field("rotationSpeedMultiplier", &C::rotationSpeedMultiplier)
      .Field("verticalRotationSpeedMultiplier", &C::verticalRotationSpeedMultiplier)
      .Field("minRotationPower", &C::minRotationPower)
      .Field("enableZoom", &C::enableZoom)
      .Field("zoomSpeed", &C::zoomSpeed)
      .Field("minZoomDistance", &C::minZoomDistance)
      .Field("maxZoomDistance", &C::maxZoomDistance)
      .Field("followSpeed", &C::followSpeed)
      .Field("onPointerDown", &C::onPointerDown)
      .Field("onPointerUp", &C::onPointerUp)
      .Field("isDragging", &C::isDragging)
      .Field("isPointerChecked", &C::isPointerChecked)
      .Field("canCheckPointerDown", &C::canCheckPointerDown)
      .Field("startMousePosition", &C::startMousePosition)
      .Field("previousMousePosition", &C::previousMousePosition)
      .Field("rotationPower", &C::rotationPower)
      .Field("applyingSmoothRotation", &C::applyingSmoothRotation)
      .Field("currentAutoRotationSpeed", &C::currentAutoRotationSpeed)
      .Field("currentHorizontalAngle", &C::currentHorizontalAngle)
      .Field("currentVerticalAngle", &C::currentVerticalAngle)
      .Op("EnablePointerChecks", &C::EnablePointerChecks)
      .Op("UpdateCameraPosition", &C::UpdateCameraPosition);
}
