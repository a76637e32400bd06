/*
 * Turns queued key changes into per-frame state and answers queries about it. BeginFrame replays
 * the queue in order into held_, pressed_ and released_, which then stay as they are until the
 * next BeginFrame. Each query takes the name of a control or an action, and checks that name
 * itself as well as the keys bound to it in actionKeys_.
 */
#include "platform/engine/InputState.hpp"

#include "platform/engine/World.hpp"

namespace rr {

void InputState::QueuePress(std::string_view control) { queue_.push_back({std::string(control), true}); }
void InputState::QueueRelease(std::string_view control) { queue_.push_back({std::string(control), false}); }

void InputState::BeginFrame() {
  pressed_.clear();
  released_.clear();
  for (auto& c : queue_) {
    if (c.down) {
      // A repeated press of a held control adds nothing, and a release of one that is not held is
      // dropped. A tap queued as press then release lands in both pressed_ and released_, while
      // held_ ends without it.
      if (held_.insert(c.control).second) pressed_.insert(c.control);
    } else if (held_.erase(c.control)) {
      released_.insert(c.control);
    }
  }
  queue_.clear();
}

void InputState::ReleaseAll() {
  for (const auto& h : held_) queue_.push_back({h, false});
}

bool InputState::Held(std::string_view control) const {
  if (RawHeld(control)) return true;
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it)
    if (RawHeld(it->second)) return true;
  return false;
}

bool InputState::PressedThisFrame(std::string_view control) const {
  // An action counts as pressed on the frame its first control goes down.
  auto downNow = [&](const std::string& c) { return pressed_.count(c) > 0; };
  bool any = downNow(std::string(control));
  bool heldBefore = RawHeld(control) && !downNow(std::string(control));
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it) {
    if (downNow(it->second)) any = true;
    else if (RawHeld(it->second)) heldBefore = true;
  }
  // With W and Up bound to "throttle", pressing Up while W is held sets any but also heldBefore,
  // so the action is not pressed a second time.
  return any && !heldBefore;
}

bool InputState::ReleasedThisFrame(std::string_view control) const {
  // Letting go of W while Up still holds the action is not a release.
  if (Held(control)) return false;
  if (released_.count(std::string(control))) return true;
  auto [b, e] = actionKeys_.equal_range(control);
  for (auto it = b; it != e; ++it)
    if (released_.count(it->second)) return true;
  return false;
}

void InputState::Bind(std::string_view key, std::string_view action) {
  auto [b, e] = actionKeys_.equal_range(action);
  for (auto it = b; it != e; ++it)
    if (it->second == key) return;
  // A multimap keeps equal keys in the order they were inserted, which gives KeysFor its binding
  // order.
  actionKeys_.emplace(std::string(action), std::string(key));
}

void InputState::ClearBindings() { actionKeys_.clear(); }

std::vector<std::string> InputState::KeysFor(std::string_view action) const {
  std::vector<std::string> out;
  auto [b, e] = actionKeys_.equal_range(action);
  for (auto it = b; it != e; ++it) out.push_back(it->second);
  return out;
}

bool Input::Held(std::string_view c) { return World::Current().Input().Held(c); }
bool Input::Pressed(std::string_view c) { return World::Current().Input().PressedThisFrame(c); }
bool Input::Released(std::string_view c) { return World::Current().Input().ReleasedThisFrame(c); }

}  // namespace rr
