// The developer inspector (F1): Dear ImGui windows over the game with the object tree of the
// world (active switches, paths), the components of the selected object with their reflected
// fields (numbers, switches, text, vectors, colours and enums can be edited in place; references
// and assets are shown by name), the renderer's counters, and the live log (the last 500 lines).
// Fields are read through the reflection registry, so every component shows up without code of
// its own. While the inspector wants the mouse or the keyboard, the game does not get them.
#pragma once

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Ref.hpp"

#include <deque>
#include <string>

struct ImGuiContext;
struct ImDrawData;
struct SDL_Window;
union SDL_Event;

namespace rr {

class World;
class SceneObject;
class FontSet;
struct TypeDesc;
struct SceneStats;

class Inspector {
 public:
  Inspector(SDL_Window* window, void* glContext, FontSet& fonts);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  void ProcessEvent(const SDL_Event& e);
  void Toggle() { open_ = !open_; }
  bool IsOpen() const { return open_; }
  bool WantsMouse() const;
  bool WantsKeyboard() const;
  // Builds this frame's windows; null while closed.
  ImDrawData* Build(World& world, const SceneStats& stats, const std::string& renderer, double fps);

 private:
  void ObjectTree(SceneObject& o);
  void Components(SceneObject& o);
  void Value(const char* label, void* value, const TypeDesc& type, int depth);
  void LogWindow();

  ImGuiContext* context_ = nullptr;
  bool open_ = false;
  Ref<SceneObject> selected_;
  LogCapture capture_;
  std::deque<LogLine> lines_;
  bool followLog_ = true;
};

}  // namespace rr
