// A node of the scene: name, tag, layer, active state, a Transform and components in the order
// they were added. Objects are made and destroyed only through the World (Spawn, CreateObject,
// Destroy); activation and parenting take effect at once.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rr {

class World;

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  Transform transform{this};

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Takes effect at once: OnEnable/OnDisable of the affected components run before it returns.
  void SetActive(bool active);

  SceneObject* Parent() const { return transform.Parent(); }
  // Keeps the world pose by default. A null parent makes the object a root of its scene.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  // "A/B/C" below this object; empty segments are not allowed. A segment "NAME[N]" that no
  // child is named is the N-th (from 0) child named NAME.
  SceneObject* FindChild(std::string_view path) const;
  // The object among `siblings` that one path segment names, as FindChild reads it.
  static SceneObject* FindAmong(const std::vector<SceneObject*>& siblings, std::string_view segment);
  // "NAME[N]" split into NAME and N; false when the segment has no index.
  static bool SplitIndex(std::string_view segment, std::string_view& name, size_t& index);
  // Names from the root down, separated by '/'.
  std::string Path() const;

  void KeepAcrossScenes();
  bool IsKeptAcrossScenes() const { return keep_; }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);
  Component* AddComponent(const ComponentType& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = c->As<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = c->As<T>()) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* c : transform.Children())
      if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponent(const ComponentType& type) const;

  World& GetWorld() const;

 private:
  friend class World;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = c->As<T>()) out.push_back(t);
    for (SceneObject* ch : transform.Children()) ch->CollectInChildren(out, includeInactive);
  }
  Component* Attach(std::unique_ptr<Component> c, const ComponentType& type);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the World once the object is in a scene
  bool keep_ = false;
  bool inScene_ = false;     // created and wired; hooks may run
  bool destroying_ = false;  // its destroy is running now
  uint64_t order_ = 0;       // creation order, for stable iteration
  std::vector<std::unique_ptr<Component>> components_;
};

const ComponentType& RegisteredTypeOf(const std::type_info& cpp);

template <class T, class... A>
T* SceneObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from rr::Component");
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  Attach(std::move(c), RegisteredTypeOf(typeid(T)));
  return raw;
}

}  // namespace rr
