/*
 * Keeps the tables through which names in data, or C++ types, lead to component classes and asset
 * kinds, and looks up a component type's fields and operations by name. A type arrives at Insert
 * already filled in by its Reflect function; types_ then owns it and byName_ points at the same
 * object. Entries sit behind unique_ptr and nothing here removes one, so pointers handed out stay
 * valid while the vectors grow. A lookup that finds no match answers null, which callers must
 * check.
 */
#include "platform/engine/core/TypeRegistry.hpp"

#include "platform/engine/core/SceneObject.hpp"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace rr {

const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
  }
  return "?";
}

std::string OpArg::ToText() const {
  switch (kind) {
    case ArgKind::None: return {};
    case ArgKind::Bool: return b ? "true" : "false";
    case ArgKind::Int: return std::to_string(i);
    case ArgKind::Float: return fmt::format("{}", f);
    case ArgKind::String: return s;
    case ArgKind::Object: {
      auto* o = dynamic_cast<SceneObject*>(ObjectTable::Resolve(object));
      return o ? o->Path() : "null";
    }
  }
  return {};
}

// Gives null both for a handle that no longer resolves and for one that resolves to something
// other than a SceneObject, such as a component.
SceneObject* detail::ResolveObjectArg(Handle h) { return dynamic_cast<SceneObject*>(ObjectTable::Resolve(h)); }

std::string detail::ReadableTypeName(const std::type_info& t) {
  int status = 0;
  // The demangled text is allocated with malloc, hence the free below; on failure d is null, the
  // raw name is used and freeing null does nothing.
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string s = (status == 0 && d) ? d : t.name();
  std::free(d);
  // Drop namespaces: messages name the game's types as the data writes them.
  size_t lt = s.find('<');
  // The search stops at the first '<' so that a namespace inside template arguments is not taken
  // for the outer one: "rr::Ref<rr::SceneObject>" is cut at 2 and becomes "Ref<rr::SceneObject>".
  size_t cut = s.rfind("::", lt == std::string::npos ? std::string::npos : lt);
  if (cut != std::string::npos) s = s.substr(cut + 2);
  return s;
}

const FieldInfo* ComponentType::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// The type's own operations are searched first, so a class that lists its own "SetEnabled" hides
// the built-in one.
const OpInfo* ComponentType::FindOp(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  // Every type also answers two built-ins, so scene events can switch a component or its
  // object on and off: SetEnabled(bool) and SetObjectActive(bool).
  static const OpInfo builtIns[] = {
      {"SetEnabled", ArgKind::Bool, ArgKind::None,
       [](Component& c, const OpArg& a) {
         c.SetEnabled(a.b);
         return OpArg{};
       }},
      {"SetObjectActive", ArgKind::Bool, ArgKind::None,
       [](Component& c, const OpArg& a) {
         c.Owner().SetActive(a.b);
         return OpArg{};
       }},
  };
  for (const auto& o : builtIns)
    if (o.name == n) return &o;
  return nullptr;
}

// The lineage holds the type itself and the bases listed through TypeBuilder::Base, so a C++ base
// that was not listed there does not count.
bool ComponentType::IsA(const std::type_info& other) const {
  return std::any_of(lineage.begin(), lineage.end(), [&](const std::type_info* t) { return *t == other; });
}

bool ComponentType::IsA(const ComponentType& other) const { return IsA(*other.cpp); }

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry r;
  return r;
}

ComponentType& TypeRegistry::Insert(std::unique_ptr<ComponentType> t) {
  // Scenes name types by these names, so a second class under a taken name would silently
  // take over every use of the first: a programming error, refused at start-up.
  if (const ComponentType* taken = Find(t->name))
    throw std::logic_error(
        fmt::format("component type name \"{}\" is taken: {} cannot be registered under it, {} has it", t->name,
                    detail::ReadableTypeName(*t->cpp), detail::ReadableTypeName(*taken->cpp)));
  // The pointer is taken before the move empties t; the object itself stays put when ownership
  // passes to types_.
  ComponentType* raw = t.get();
  byName_[raw->name] = raw;
  types_.push_back(std::move(t));
  return *raw;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Find(const std::type_info& cpp) const {
  for (const auto& t : types_)
    if (*t->cpp == cpp) return t.get();
  return nullptr;
}

std::vector<const ComponentType*> TypeRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (const auto& [name, t] : byName_) out.push_back(t);
  return out;
}

// One kind per C++ type: a second registration of the same type gets the first entry back and its
// own name and loader are dropped.
AssetKind& TypeRegistry::InsertAsset(AssetKind k) {
  for (auto& a : assets_)
    if (*a->cpp == *k.cpp) return *a;
  assets_.push_back(std::make_unique<AssetKind>(std::move(k)));
  return *assets_.back();
}

const AssetKind* TypeRegistry::FindAsset(std::string_view name) const {
  for (const auto& a : assets_)
    if (a->name == name) return a.get();
  return nullptr;
}

const AssetKind* TypeRegistry::FindAsset(const std::type_info& cpp) const {
  for (const auto& a : assets_)
    if (*a->cpp == cpp) return a.get();
  return nullptr;
}

const AssetKind* TypeRegistry::AssetKindFor(const TypeDesc& field) const {
  if (!field.target) return nullptr;
  if (const AssetKind* k = FindAsset(*field.target)) return k;
  // A field may name a base (AssetRef<DataAsset>): any data asset kind will do then, chosen
  // by the file's own "type".
  return nullptr;
}

// Adding a key again replaces the component type it stood for.
void TypeRegistry::AddObjectKey(std::string key, std::string componentType) {
  objectKeys_[std::move(key)] = std::move(componentType);
}

const std::string* TypeRegistry::ObjectKeyType(std::string_view key) const {
  auto it = objectKeys_.find(key);
  return it == objectKeys_.end() ? nullptr : &it->second;
}

}  // namespace rr
