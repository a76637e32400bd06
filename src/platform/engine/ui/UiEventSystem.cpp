/*
 * Turns a frame's mouse, touches and queued clicks into press, drag, release, tap and hover calls
 * on UI components. BeginFrame feeds the pointers through Down, Move and Up, which share one Press
 * record per pointer id in presses_; the receiver found at Down gets the later events until Up,
 * wherever the pointer goes. HitTest lists the objects under a point, and ReceiverFrom climbs from
 * the topmost one to a component that takes input. Handlers can change the scene or presses_
 * itself, so records are copied or looked up again around those calls.
 */
#include "platform/engine/ui/UiEventSystem.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/Graphic.hpp"
#include "platform/engine/ui/ScrollView.hpp"
#include "platform/engine/ui/Selectable.hpp"
#include "platform/engine/ui/Slider.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>
#include <memory>

namespace rr {

namespace {

// These ids are keys in presses_ beside the touch ids. The mouse and scripts have different ones
// so that a scripted click does not overwrite a held mouse press.
constexpr int kMousePointer = -1;
constexpr int kScriptPointer = -2;

PointerReceiver* AsReceiver(Component* c) { return c ? dynamic_cast<PointerReceiver*>(c) : nullptr; }

// Gathers the outermost canvases below an object; HitWalk reaches the inner ones as ordinary
// children.
void CollectCanvases(SceneObject* o, std::vector<Canvas*>& out) {
  if (Canvas* c = o->GetComponent<Canvas>()) {
    out.push_back(c);
    return;  // an inner canvas is part of this one
  }
  for (SceneObject* ch : o->transform.Children()) CollectCanvases(ch, out);
}

// Walks one canvas depth first, parent before children, which gives the draw order. Frames are in
// canvas units, while point and clip are in screen units, so rectangles are multiplied by scale
// before they are compared: at scale 2, x 10 and width 50 cover 20 to 120 on screen.
struct HitWalk {
  Vec2 point;
  float scale;
  std::vector<SceneObject*> hits;  // in draw order

  void Visit(SceneObject& o, const UiFrame& frame, const Rect* clip) {
    // An inactive object hides its whole subtree, so the walk stops here.
    if (!o.ActiveInHierarchy()) return;
    Rect r = frame.CanvasRect();
    Rect screen{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    if (screen.Contains(point) && (!clip || clip->Contains(point))) {
      bool target = false;
      for (Graphic* g : o.GetComponents<Graphic>()) target = target || (g->raycastTarget && g->IsActiveAndEnabled());
      // A slider without graphics of its own is drawn by the renderer; it is hit where it is drawn.
      if (!target && o.transform.ChildCount() == 0 && o.GetComponents<Graphic>().empty())
        if (const Slider* s = o.GetComponent<Slider>(); s && s->IsActiveAndEnabled()) target = true;
      if (target) hits.push_back(&o);
    }
    Rect inner;
    // The clip applies to the children, not to the scroll view itself. childClip may point at the
    // local inner, which stays alive until the recursion below returns.
    const Rect* childClip = clip;
    if (ScrollView* sv = o.GetComponent<ScrollView>(); sv && sv->IsActiveAndEnabled()) {
      inner = UiRect::ScreenRectOf(sv->ViewportObject());
      // Nested scroll views narrow the clip step by step: a point has to lie in all the viewports
      // around it.
      if (clip) inner = inner.Intersect(*clip);
      childClip = &inner;
    }
    // Children are visited even when the point misses this object, since they may reach outside
    // its rectangle.
    for (SceneObject* ch : o.transform.Children()) Visit(*ch, UiRect::ChildFrame(frame, *ch), childClip);
  }
};

}  // namespace

UiEventSystem& UiEventSystem::Of(World& world) {
  if (auto* s = world.GetSystem<UiEventSystem>()) return *s;
  // The constructor is private, so std::make_unique cannot call it. The reference stays good after
  // the move because only the pointer changes hands.
  auto s = std::unique_ptr<UiEventSystem>(new UiEventSystem(world));
  UiEventSystem& ref = *s;
  world.AddSystem(std::move(s));
  return ref;
}

UiEventSystem* UiEventSystem::Current() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<UiEventSystem>() : nullptr;
}

std::vector<SceneObject*> UiEventSystem::HitTest(Vec2 p) const {
  std::vector<Canvas*> canvases;
  for (SceneObject* r : world_.Roots()) CollectCanvases(r, canvases);
  // The stable sort keeps canvases of equal order in scene order. Later entries are drawn on top,
  // and the reverse at the end puts the topmost first.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->order < b->order; });
  std::vector<SceneObject*> hits;
  for (Canvas* c : canvases) {
    if (!c->IsScreenSpace() || !c->IsActiveAndEnabled()) continue;
    HitWalk walk{p, c->ScaleFactor(), {}};
    walk.Visit(c->Owner(), UiRect::RootFrame(*c), nullptr);
    hits.insert(hits.end(), walk.hits.begin(), walk.hits.end());
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

// Picks the nearest object at or above the hit that has an active receiver, and on that object the
// first such component in the list. A label inside a button thus passes its press up to the
// button.
Component* UiEventSystem::ReceiverFrom(SceneObject* hit) const {
  Canvas* canvas = Canvas::RootOf(*hit);
  SceneObject* top = canvas ? &canvas->Owner() : nullptr;
  // From the hit up to its canvas, never past it.
  for (SceneObject* o = hit; o; o = o == top ? nullptr : o->Parent())
    for (const auto& c : o->Components())
      if (c->IsActiveAndEnabled() && AsReceiver(c.get())) return c.get();
  return nullptr;
}

SceneObject* UiEventSystem::ReceiverAt(Vec2 p) const {
  auto hits = HitTest(p);
  Component* r = hits.empty() ? nullptr : ReceiverFrom(hits.front());
  return r ? &r->Owner() : nullptr;
}

bool UiEventSystem::IsOverButton(Vec2 p) const {
  for (SceneObject* o : HitTest(p))
    if (o->GetComponent<Button>()) return true;
  return false;
}

bool UiEventSystem::IsPointerOverButton() const {
  const InputState& in = world_.Input();
  const auto& touches = in.RealTouches();
  return IsOverButton(touches.empty() ? in.MousePosition() : touches.front().position);
}

SceneObject* UiEventSystem::SelectedObject() {
  UiEventSystem* s = Current();
  return s ? s->Selected() : nullptr;
}

bool UiEventSystem::PointerOverButton() {
  UiEventSystem* s = Current();
  return s && s->IsPointerOverButton();
}

// The hit is tested afresh at the current point, so during a drag e.hit can be a different object
// from the one receiving the event. Without a press, as for hover, delta is zero and pressPosition
// is the point itself.
PointerEvent UiEventSystem::MakeEvent(int pointer, Vec2 at, const Press* press) const {
  PointerEvent e;
  e.pointer = pointer;
  e.position = at;
  e.pressPosition = press ? press->pressPosition : at;
  e.delta = press ? at - press->last : Vec2{};
  auto hits = HitTest(at);
  e.hit = hits.empty() ? nullptr : hits.front();
  return e;
}

void UiEventSystem::Down(int pointer, Vec2 at) {
  auto hits = HitTest(at);
  Component* receiver = hits.empty() ? nullptr : ReceiverFrom(hits.front());
  selected_ = (receiver && dynamic_cast<Selectable*>(receiver)) ? &receiver->Owner() : nullptr;
  Press press{receiver, at, at};
  // Stored even when nothing was hit; Move and Up then find a record without a receiver and call
  // nobody. It is stored before OnPress, so the handler runs with the press already on record.
  presses_[pointer] = press;
  if (PointerReceiver* r = AsReceiver(receiver)) r->OnPress(MakeEvent(pointer, at, &press));
}

void UiEventSystem::Move(int pointer, Vec2 at) {
  auto it = presses_.find(pointer);
  if (it == presses_.end() || at == it->second.last) return;
  Press press = it->second;
  if (PointerReceiver* r = AsReceiver(press.receiver.Get())) r->OnDragMove(MakeEvent(pointer, at, &press));
  // Updated after the handler, so its delta spans from the previous point to this one. The second
  // lookup is needed because the handler may have removed the record, which would leave `it`
  // dangling.
  if (auto again = presses_.find(pointer); again != presses_.end()) again->second.last = at;
}

void UiEventSystem::Up(int pointer, Vec2 at) {
  auto it = presses_.find(pointer);
  if (it == presses_.end()) return;
  Press press = it->second;
  // Removed before the handlers run, so the press has ended by the time they are called.
  presses_.erase(it);
  Component* receiver = press.receiver.Get();
  PointerReceiver* r = AsReceiver(receiver);
  if (!r) return;
  PointerEvent e = MakeEvent(pointer, at, &press);
  r->OnRelease(e);
  // A tap needs the release on the receiver that took the press, still alive and under it.
  auto hits = HitTest(at);
  if (press.receiver.Get() && !hits.empty() && ReceiverFrom(hits.front()) == press.receiver.Get()) r->OnTap(e);
}

void UiEventSystem::Hover(Vec2 at) {
  auto hits = HitTest(at);
  Component* now = hits.empty() ? nullptr : ReceiverFrom(hits.front());
  Component* before = hovered_.Get();
  if (now == before) return;
  // Set before the calls, so a handler that reaches Hover again at the same point does not repeat
  // them.
  hovered_ = now;
  PointerEvent e = MakeEvent(kMousePointer, at, nullptr);
  if (PointerReceiver* r = AsReceiver(before)) r->OnHoverEnd(e);
  if (PointerReceiver* r = AsReceiver(now)) r->OnHoverStart(e);
}

void UiEventSystem::BeginFrame() {
  const InputState& in = world_.Input();
  Vec2 mouse = in.MousePosition();
  // Until the mouse moves or is pressed, its position says nothing about the player, so nothing is
  // hovered.
  if (!(in.MouseDelta() == Vec2{}) || in.PressedThisFrame("MouseLeft")) mouseSeen_ = true;
  if (mouseSeen_) Hover(mouse);
  if (in.PressedThisFrame("MouseLeft")) Down(kMousePointer, in.MousePressPosition());
  // Down used the point where the button went down; this covers any distance travelled since.
  // Pressed at (10, 10) with the mouse now at (14, 10), the receiver gets OnPress and then a drag
  // of (4, 0) in the same frame.
  if (presses_.count(kMousePointer)) Move(kMousePointer, mouse);
  if (in.ReleasedThisFrame("MouseLeft")) Up(kMousePointer, mouse);

  for (const Touch& t : in.RealTouches()) {
    switch (t.phase) {
      case TouchPhase::Began: Down(t.id, t.position); break;
      case TouchPhase::Moved: Move(t.id, t.position); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: Up(t.id, t.position); break;
      case TouchPhase::Stationary: break;
    }
  }

  if (!pendingClicks_.empty()) {
    PendingClick click = pendingClicks_.front();
    pendingClicks_.pop_front();
    Vec2 at = click.at;
    if (click.follow) {
      SceneObject* o = click.object.Get();
      // An object that was removed or deactivated while the click waited gives an empty rectangle
      // and counts as a miss.
      Rect visible = o && o->ActiveInHierarchy() ? UiRect::ScreenRectOf(*o).Intersect(Screen::Full()) : Rect{};
      if (visible.IsEmpty()) {
        Log::Info("Click on {} missed: it has no area on screen", o ? o->Path() : std::string("a removed object"));
        return;
      }
      at = visible.Center();
    }
    auto hits = HitTest(at);
    Component* receiver = hits.empty() ? nullptr : ReceiverFrom(hits.front());
    Log::Info("Click at ({:.0f}, {:.0f}) reached {}", at.x, at.y,
              receiver ? receiver->Owner().Path() : (hits.empty() ? std::string("nothing") : hits.front()->Path()));
    // Press and release happen back to back, so OnPress, OnRelease and OnTap all run before
    // BeginFrame returns.
    Down(kScriptPointer, at);
    Up(kScriptPointer, at);
  }
}

void UiEventSystem::QueueClick(Vec2 screen) { pendingClicks_.push_back({screen, {}, false}); }

// Checks the conditions now so the caller gets a reason at once, but true means only that the
// click is queued: something drawn on top may still take it.
bool UiEventSystem::ClickObject(SceneObject& o, std::string& why) {
  if (!o.ActiveInHierarchy()) {
    why = "it is inactive";
    return false;
  }
  Canvas* canvas = Canvas::RootOf(o);
  if (!canvas) {
    why = "it is not on a canvas";
    return false;
  }
  if (!canvas->IsScreenSpace()) {
    why = "it is on a world-space canvas";
    return false;
  }
  Rect visible = UiRect::ScreenRectOf(o).Intersect(Screen::Full());
  if (visible.IsEmpty()) {
    why = "it has no area on screen";
    return false;
  }
  pendingClicks_.push_back({visible.Center(), &o, true});
  return true;
}

}  // namespace rr
