// Routes pointer input to the UI. In each frame's input phase it reads the mouse and the
// touches of the InputState and, for each pointer, hit-tests the screen-space canvases:
// everything under the point whose graphic is a raycast target, active and enabled, and
// inside the viewports of the scroll views it sits in, in draw order. A press goes to the
// receiver at or above the topmost hit (see PointerReceiver.hpp) and makes that control the
// selected object (a press on anything else clears the selection); the release goes to the
// same receiver, and a release on it again is a tap (a button's click). World-space canvases
// are never hit.
//
// Scripted clicks (the headless `click` step, TestWorld::Click) go the same way: a press and a
// release at one screen point, one click per frame in the input phase of the next frame, so
// their effects show from that frame on. Each is logged with the object it reached.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/ui/PointerReceiver.hpp"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace rr {

class Component;
class SceneObject;

class UiEventSystem : public WorldSystem {
 public:
  // The world's UI event system, added when missing.
  static UiEventSystem& Of(World& world);
  // The current world's, or null.
  static UiEventSystem* Current();

  int Order() const override { return -100; }
  void BeginFrame() override;

  // Objects under the point, topmost first.
  std::vector<SceneObject*> HitTest(Vec2 screen) const;
  // The object whose receiver a press at the point would reach, or null.
  SceneObject* ReceiverAt(Vec2 screen) const;
  // Whether anything under the point has a button.
  bool IsOverButton(Vec2 screen) const;
  // The same at the primary pointer (the first touch, else the mouse).
  bool IsPointerOverButton() const;

  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* o) { selected_ = o; }

  // A press and release at the point in the next input phase.
  void QueueClick(Vec2 screen);
  // Clicks the object at the centre of its screen rectangle; false (with the reason) when it
  // is inactive, on no screen-space canvas, or has no visible area on screen. The point is
  // taken again when the click is made, so an element that moves (a panel sliding in) is hit
  // where it is drawn at that moment.
  bool ClickObject(SceneObject& o, std::string& why);
  size_t PendingClicks() const { return pendingClicks_.size(); }

  // For game code: the current world's selected object, and whether its primary pointer is
  // over a button (false without a UI).
  static SceneObject* SelectedObject();
  static bool PointerOverButton();

 private:
  struct Press {
    Ref<Component> receiver;
    Vec2 pressPosition;
    Vec2 last;
  };
  Component* ReceiverFrom(SceneObject* hit) const;
  void Down(int pointer, Vec2 at);
  void Move(int pointer, Vec2 at);
  void Up(int pointer, Vec2 at);
  void Hover(Vec2 at);
  PointerEvent MakeEvent(int pointer, Vec2 at, const Press* press) const;

  explicit UiEventSystem(World& world) : world_(world) {}
  World& world_;
  std::map<int, Press> presses_;
  Ref<Component> hovered_;
  bool mouseSeen_ = false;
  Ref<SceneObject> selected_;
  struct PendingClick {
    Vec2 at;
    Ref<SceneObject> object;  // with `follow`, the click goes to its place at the time
    bool follow = false;
  };
  std::deque<PendingClick> pendingClicks_;
};

}  // namespace rr
