/*
 * Builds the inspector's windows in a Dear ImGui context of its own and hands the finished draw
 * data to the caller. Each Build with the inspector open runs the object tree, then the
 * components, then the log; a click in the tree sets selected_, which the component pane reads in
 * the same frame. Value walks reflected fields recursively and writes edits straight into the
 * object's memory. The other public methods that touch ImGui make context_ current and leave it
 * so, while the constructor puts an earlier context back.
 */
#include "platform/render/Inspector.hpp"

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/render/FontSet.hpp"
#include "platform/render/SceneRenderer.hpp"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>

namespace rr {

Inspector::Inspector(SDL_Window* window, void* glContext, FontSet& fonts) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // The atlas is shared, not owned by this context, so fonts has to stay alive while the inspector
  // draws.
  context_ = ImGui::CreateContext(&fonts.Atlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Without an ini file no layout is saved or loaded, so the FirstUseEver positions in Build apply
  // on each run.
  io.IniFilename = nullptr;
  io.FontDefault = fonts.Inspector();
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 4;
  ImGui::GetStyle().Alpha = 0.96f;
  ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  if (previous) ImGui::SetCurrentContext(previous);
}

// The SDL backend shuts down against the current context, so context_ is selected first and
// destroyed last.
Inspector::~Inspector() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

// Events go in even while the inspector is closed; open_ only decides whether input is claimed
// from the game.
void Inspector::ProcessEvent(const SDL_Event& e) {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&e);
}

bool Inspector::WantsMouse() const {
  ImGui::SetCurrentContext(context_);
  // ImGui refreshes this flag in NewFrame, which Build skips while closed, so without the open_
  // test a stale true could keep the mouse from the game.
  return open_ && ImGui::GetIO().WantCaptureMouse;
}

bool Inspector::WantsKeyboard() const {
  ImGui::SetCurrentContext(context_);
  return open_ && ImGui::GetIO().WantCaptureKeyboard;
}

void Inspector::ObjectTree(SceneObject& o) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.transform.ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  // All nodes use the label "##node", so the object's address is what tells siblings apart, even
  // those with the same name.
  ImGui::PushID(&o);
  if (!o.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  bool open = ImGui::TreeNodeEx("##node", flags, "%s", o.Name().c_str());
  if (!o.ActiveInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only folds or unfolds the node; a click elsewhere on the row selects the
  // object.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
  if (open) {
    for (SceneObject* c : o.transform.Children()) ObjectTree(*c);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

// Draws one value by its kind. The casts trust that t describes what v points to, and edits bypass
// any setter of the component. Records and arrays call back in with depth + 1.
void Inspector::Value(const char* label, void* v, const TypeDesc& t, int depth) {
  ImGui::PushID(v);
  ImGui::PushID(label);
  switch (t.kind) {
    case ValueKind::Bool: ImGui::Checkbox(label, static_cast<bool*>(v)); break;
    case ValueKind::Int: ImGui::DragInt(label, static_cast<int*>(v)); break;
    case ValueKind::Float: ImGui::DragFloat(label, static_cast<float*>(v), 0.05f); break;
    case ValueKind::Double: ImGui::InputDouble(label, static_cast<double*>(v)); break;
    case ValueKind::String: ImGui::InputText(label, static_cast<std::string*>(v)); break;
    // Passing the address of x relies on the vector's floats lying next to each other; Vec3 and
    // Color below rely on the same.
    case ValueKind::Vec2: ImGui::DragFloat2(label, &static_cast<Vec2*>(v)->x, 0.05f); break;
    case ValueKind::Vec3: ImGui::DragFloat3(label, &static_cast<Vec3*>(v)->x, 0.05f); break;
    case ValueKind::Quat: {
      Quat* q = static_cast<Quat*>(v);
      Vec3 e = q->ToEuler();
      // Written back only on an edit, so merely showing a rotation never alters it through the
      // Euler conversion.
      if (ImGui::DragFloat3(label, &e.x, 0.5f)) *q = Quat::Euler(e);
      break;
    }
    case ValueKind::Color: ImGui::ColorEdit4(label, &static_cast<Color*>(v)->r, ImGuiColorEditFlags_NoInputs); break;
    case ValueKind::Enum: {
      int cur = t.getEnum(v);
      // Stays "?" when the current number matches none of the enum's names.
      const char* shown = "?";
      for (const auto& [n, val] : t.enumValues)
        if (val == cur) shown = n.c_str();
      if (ImGui::BeginCombo(label, shown)) {
        for (const auto& [n, val] : t.enumValues)
          if (ImGui::Selectable(n.c_str(), val == cur)) t.setEnum(v, val);
        ImGui::EndCombo();
      }
      break;
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      Handle h = t.getHandle(v);
      Object* o = ObjectTable::Resolve(h);
      std::string name = "none";
      // A dynamic_cast of null gives null, so a handle that resolves to nothing keeps the name
      // "none".
      if (auto* so = dynamic_cast<SceneObject*>(o)) name = so->Path();
      else if (auto* c = dynamic_cast<Component*>(o)) name = c->Owner().Path() + " (" + c->Type().name + ")";
      ImGui::LabelText(label, "%s", name.c_str());
      // Only references to scene objects can be followed by a click. Components goes on drawing
      // its old object for the rest of this frame.
      if (auto* so = dynamic_cast<SceneObject*>(o); so && ImGui::IsItemClicked()) selected_ = so;
      break;
    }
    case ValueKind::Asset: {
      const Asset* a = t.getAsset(v);
      ImGui::LabelText(label, "%s", a ? (a->AssetPath().empty() ? "(made in code)" : a->AssetPath().c_str()) : "none");
      break;
    }
    case ValueKind::Template: ImGui::LabelText(label, "template"); break;
    case ValueKind::Event: ImGui::LabelText(label, "event"); break;
    case ValueKind::Record:
      // The depth limit ends the recursion for types that nest deeply; at depth 6 a record or
      // array draws nothing.
      if (depth < 6 && ImGui::TreeNode(label)) {
        for (const FieldInfo& f : t.fields) Value(f.name.c_str(), f.Get(v), *f.type, depth + 1);
        ImGui::TreePop();
      }
      break;
    case ValueKind::Array: {
      size_t n = t.size(v);
      char head[160];
      // The element count is part of the node's ImGui id, so an array that changes size is a new
      // node and does not keep its open state. Longer headings are cut at 159 characters.
      std::snprintf(head, sizeof head, "%s [%zu]", label, n);
      if (depth < 6 && ImGui::TreeNode(head)) {
        // Only the first 200 elements get widgets, to bound the work per frame; the heading still
        // tells the full count.
        for (size_t i = 0; i < n && i < 200; ++i) {
          char idx[16];
          std::snprintf(idx, sizeof idx, "[%zu]", i);
          Value(idx, t.at(v, i), *t.element, depth + 1);
        }
        ImGui::TreePop();
      }
      break;
    }
  }
  ImGui::PopID();
  ImGui::PopID();
}

// Active, transform and enabled are edited as local copies and go through the object's setters
// only when a widget reports a change. The reflected fields below are edited in place by Value.
void Inspector::Components(SceneObject& o) {
  ImGui::TextUnformatted(o.Path().c_str());
  bool active = o.ActiveSelf();
  if (ImGui::Checkbox("active", &active)) o.SetActive(active);
  ImGui::SameLine();
  ImGui::Text("tag \"%s\"  layer %d", o.Tag().c_str(), o.Layer());
  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
    Vec3 p = o.transform.LocalPosition(), e = o.transform.LocalEuler(), s = o.transform.LocalScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) o.transform.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) o.transform.SetLocalEuler(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) o.transform.SetLocalScale(s);
    Vec3 w = o.transform.Position();
    ImGui::Text("world position %.2f %.2f %.2f", w.x, w.y, w.z);
  }
  for (const auto& c : o.Components()) {
    // Keeps the "##enabled" boxes and the headers of two components of one type apart.
    ImGui::PushID(c.get());
    const ComponentType& type = c->Type();
    bool enabled = c->Enabled();
    if (ImGui::Checkbox("##enabled", &enabled)) c->SetEnabled(enabled);
    ImGui::SameLine();
    if (ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      for (const FieldInfo& f : type.fields) Value(f.name.c_str(), f.Get(static_cast<void*>(c.get())), *f.type, 0);
    }
    ImGui::PopID();
  }
}

// Moves newly captured lines into lines_ and draws them. One line leaves the front for each one
// beyond 500, so with 500 held, three new lines push out the three oldest.
void Inspector::LogWindow() {
  for (const LogLine& l : capture_.Lines()) {
    lines_.push_back(l);
    if (lines_.size() > 500) lines_.pop_front();
  }
  // Without this the same lines would be appended again next frame.
  capture_.Clear();
  ImGui::Checkbox("follow", &followLog_);
  ImGui::SameLine();
  if (ImGui::Button("clear")) lines_.clear();
  ImGui::BeginChild("lines");
  for (const LogLine& l : lines_) {
    ImVec4 c = l.level == LogLevel::Error  ? ImVec4(1, 0.45f, 0.4f, 1)
               : l.level == LogLevel::Warn ? ImVec4(1, 0.85f, 0.3f, 1)
                                           : ImVec4(0.85f, 0.87f, 0.9f, 1);
    ImGui::TextColored(c, "%s", l.text.c_str());
  }
  // Coming after the last line, this scrolls that line to the bottom edge of the view.
  if (followLog_) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

// The result belongs to the ImGui context and holds until its next NewFrame, so it should be drawn
// before the next Build.
ImDrawData* Inspector::Build(World& world, const SceneStats& stats, const std::string& renderer, double fps) {
  ImGui::SetCurrentContext(context_);
  if (!open_) {
    // Keep the log flowing into the ring while closed, so opening it shows the recent past.
    for (const LogLine& l : capture_.Lines()) {
      lines_.push_back(l);
      if (lines_.size() > 500) lines_.pop_front();
    }
    capture_.Clear();
    return nullptr;
  }
  // The backend supplies display size and input for the frame, so it runs before ImGui::NewFrame
  // and before DisplaySize is read.
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  // First placement only; windows the user moves stay moved. On a 1280 x 720 display Objects is
  // 320 x 432, Components spans x 850 to 1270, and Log runs from y 466.4 to 710, leaving a margin
  // of 10.
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(320, size.y * 0.6f), ImGuiCond_FirstUseEver);
  ImGui::Begin("Objects");
  ImGui::Text("%.0f fps  %d batches  %d meshes  %d particles", fps, stats.batches, stats.instances, stats.particles);
  ImGui::TextDisabled("%s", renderer.c_str());
  ImGui::Separator();
  for (SceneObject* root : world.Roots()) ObjectTree(*root);
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(size.x - 430, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, size.y * 0.6f), ImGuiCond_FirstUseEver);
  ImGui::Begin("Components");
  if (SceneObject* o = selected_.Get()) Components(*o);
  else ImGui::TextDisabled("Pick an object in the tree.");
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(10, size.y * 0.62f + 20), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(size.x - 20, size.y * 0.38f - 30), ImGuiCond_FirstUseEver);
  ImGui::Begin("Log");
  LogWindow();
  ImGui::End();
  // Closes the frame; GetDrawData has nothing valid to return before it.
  ImGui::Render();
  return ImGui::GetDrawData();
}

}  // namespace rr
