/*
 * Implements scene nodes: lookup of children by path, ownership of components, and the calls that
 * hand activation and parenting to the current World. An attached component gets its owner, type
 * and handle here before the World hears of it. Path lookups go segment by segment through
 * FindAmong, which falls back on SplitIndex for numbered names.
 */
#include "platform/engine/core/SceneObject.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"

#include <charconv>
#include <stdexcept>

namespace rr {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) { World::Current().SetObjectActive(*this, active); }

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  World::Current().Reparent(*this, parent, keepWorldPose);
  // Linking a parent advances only the pose serial; Touch also gives a new Version().
  transform.Touch();  // the world pose may have changed with the parent chain
}

// Descends one level per segment and fails at the first one that matches no child. An empty path
// returns this object itself.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (part.empty()) return nullptr;
    const SceneObject* next = FindAmong(cur->transform.Children(), part);
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

bool SceneObject::SplitIndex(std::string_view segment, std::string_view& name, size_t& index) {
  // The shortest form accepted has four characters, such as "A[0]".
  if (segment.size() < 4 || segment.back() != ']') return false;
  size_t open = segment.rfind('[');
  // Requires a name before the bracket and at least one character inside: "AB[]" has open = 2 and
  // size 4, and 4 > 3 rejects it.
  if (open == std::string_view::npos || open == 0 || open + 2 > segment.size() - 1) return false;
  const char* b = segment.data() + open + 1;
  const char* e = segment.data() + segment.size() - 1;
  auto [p, ec] = std::from_chars(b, e, index);
  // The whole text between the brackets must be a number that fits size_t. "A[1x]" is refused,
  // though index has been written by then.
  if (ec != std::errc() || p != e) return false;
  name = segment.substr(0, open);
  return true;
}

SceneObject* SceneObject::FindAmong(const std::vector<SceneObject*>& siblings, std::string_view segment) {
  for (SceneObject* c : siblings)
    if (c->Name() == segment) return c;  // a name that itself ends in "[N]" comes first
  std::string_view name;
  size_t index = 0;
  if (!SplitIndex(segment, name, index)) return nullptr;
  // The index counts down on name matches only: for "Coin[2]" the first two Coins take it to 1 and
  // 0, and the third is returned.
  for (SceneObject* c : siblings)
    if (c->Name() == name && index-- == 0) return c;
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string p = name_;
  for (const SceneObject* o = Parent(); o; o = o->Parent()) p = o->name_ + "/" + p;
  return p;
}

void SceneObject::KeepAcrossScenes() {
  if (Parent()) {
    Log::Warn("{} is not a root object; its root is kept across scenes instead", Path());
    SceneObject* root = this;
    while (root->Parent()) root = root->Parent();
    root->keep_ = true;
    return;
  }
  keep_ = true;
}

// The owner, type and handle must be set, and the component stored, before OnComponentAttached,
// because the World receives it as a complete member of this object. The returned pointer stays
// owned by components_.
Component* SceneObject::Attach(std::unique_ptr<Component> c, const ComponentType& type) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->type_ = &type;
  raw->handle_ = ObjectTable::Allocate(raw);
  components_.push_back(std::move(c));
  World::Current().OnComponentAttached(*raw);
  return raw;
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("{} cannot be added: it has no factory", type.name);
    return nullptr;
  }
  return Attach(type.create(), type);
}

// Returns the first component, in the order added, whose type is the given one or derives from it.
Component* SceneObject::GetComponent(const ComponentType& type) const {
  for (const auto& c : components_)
    if (c->Type().IsA(type)) return c.get();
  return nullptr;
}

World& SceneObject::GetWorld() const { return World::Current(); }

// Throws instead of returning null, so the templated AddComponent can attach with a valid type
// reference.
const ComponentType& RegisteredTypeOf(const std::type_info& cpp) {
  const ComponentType* t = TypeRegistry::Instance().Find(cpp);
  if (!t)
    throw std::logic_error("component type " + detail::ReadableTypeName(cpp) +
                           " is not registered; add it to its library's registration function");
  return *t;
}

}  // namespace rr
