// The reflection registry: every component class, data record and data asset the game can
// author is listed here with its type name, a factory, its fields and its public operations.
//
// The scene loader, cloning of live objects, editor-wired events, button clicks, timeline
// signals, scheduled calls by name and the script runner's `call` all go through it. A class
// lists itself in a static `Reflect` function:
//
//   static void Reflect(TypeBuilder<LevelManager>& t) {
//     t.Field("reward", &LevelManager::reward).Op("NextLevel", &LevelManager::NextLevel);
//   }
//
// and each library registers its classes in one explicit function (no static initialisers, so
// nothing silently drops out of a static library). Defaults live in one place: the constructor.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/OpArg.hpp"
#include "platform/engine/core/Ref.hpp"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace rr {

class SceneObject;
class SceneEvent;
class Template;
class Asset;
template <class T>
class AssetRef;

enum class ValueKind : uint8_t {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Quat,
  Color,
  Enum,
  ObjectRef,     // Ref<SceneObject>
  ComponentRef,  // Ref<SomeComponent>
  Asset,         // AssetRef<SomeAsset>
  Template,      // a prefab file or a live object to copy
  Record,        // a struct with its own fields
  Array,         // std::vector of any of these
  Event,         // SceneEvent: persistent calls authored in data
};

struct TypeDesc;

// One reflected member. Get() maps the owner (a Component* for components, the record itself
// for records) to the member's address.
struct FieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  void* Get(void* owner) const { return access(owner, storage); }
  const void* Get(const void* owner) const { return access(const_cast<void*>(owner), storage); }

  void* (*access)(void*, const unsigned char*) = nullptr;
  alignas(16) unsigned char storage[16]{};
};

struct TypeDesc {
  ValueKind kind = ValueKind::Int;
  std::string name;  // as shown in error messages
  void (*assign)(void* dst, const void* src) = nullptr;
  // Array
  const TypeDesc* element = nullptr;
  size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, size_t) = nullptr;
  void* (*at)(void*, size_t) = nullptr;
  // Record
  std::vector<FieldInfo> fields;
  // Enum
  std::vector<std::pair<std::string, int>> enumValues;
  int (*getEnum)(const void*) = nullptr;
  void (*setEnum)(void*, int) = nullptr;
  // ObjectRef / ComponentRef
  void (*setHandle)(void*, Handle) = nullptr;
  Handle (*getHandle)(const void*) = nullptr;
  // ComponentRef / Asset: the C++ type referred to
  const std::type_info* target = nullptr;
  // Asset
  bool (*acceptsAsset)(const Asset&) = nullptr;
  void (*setAsset)(void*, std::shared_ptr<Asset>, const std::string& path) = nullptr;
  const Asset* (*getAsset)(const void*) = nullptr;

  const FieldInfo* FindField(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class T>
const TypeDesc& TypeOf();

// --- Record and enum builders ---

template <class Owner, class Base, class M>
void* AccessMember(void* owner, const unsigned char* st) {
  M Base::*mp;
  std::memcpy(&mp, st, sizeof mp);
  return &(static_cast<Base*>(static_cast<Owner*>(owner))->*mp);
}

template <class Owner, class Base, class M>
FieldInfo MakeField(std::string name, M Base::*member) {
  static_assert(sizeof(member) <= sizeof(FieldInfo::storage));
  FieldInfo f;
  f.name = std::move(name);
  f.type = &TypeOf<M>();
  f.access = &AccessMember<Owner, Base, M>;
  std::memcpy(f.storage, &member, sizeof member);
  return f;
}

template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class M>
  RecordBuilder& Field(std::string name, M T::*member) {
    fields_.push_back(MakeField<T, T, M>(std::move(name), member));
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

template <class E>
class EnumBuilder {
 public:
  explicit EnumBuilder(std::vector<std::pair<std::string, int>>& v) : v_(v) {}
  EnumBuilder& Value(std::string name, E e) {
    v_.emplace_back(std::move(name), static_cast<int>(e));
    return *this;
  }

 private:
  std::vector<std::pair<std::string, int>>& v_;
};

// --- Operations ---

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  ArgKind result = ArgKind::None;
  std::function<OpArg(Component&, const OpArg&)> invoke;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>) return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                     std::is_same_v<D, const char*>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, Ref<SceneObject>> || std::is_same_v<D, SceneObject*>) return ArgKind::Object;
  else {
    static_assert(sizeof(D) == 0, "operation argument must be bool, int, float, string or a scene object");
    return ArgKind::None;
  }
}
template <class R>
constexpr ArgKind ResultKindOf() {
  if constexpr (std::is_void_v<R>) return ArgKind::None;
  else if constexpr (std::is_same_v<std::decay_t<R>, bool>) return ArgKind::Bool;
  else if constexpr (std::is_enum_v<std::decay_t<R>> || std::is_integral_v<std::decay_t<R>>) return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<std::decay_t<R>>) return ArgKind::Float;
  else if constexpr (std::is_convertible_v<R, std::string>) return ArgKind::String;
  else return ArgKind::None;  // other results are dropped
}
SceneObject* ResolveObjectArg(Handle h);
template <class A>
decltype(auto) Unpack(const OpArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return a.b;
  else if constexpr (std::is_enum_v<D>) return static_cast<D>(a.i);
  else if constexpr (std::is_integral_v<D>) return static_cast<D>(a.i);
  else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(a.f);
  else if constexpr (std::is_same_v<D, std::string>) return std::string(a.s);
  else if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(a.s);
  else if constexpr (std::is_same_v<D, const char*>) return a.s.c_str();
  else if constexpr (std::is_same_v<D, Ref<SceneObject>>) return Ref<SceneObject>(ResolveObjectArg(a.object));
  else if constexpr (std::is_same_v<D, SceneObject*>) return ResolveObjectArg(a.object);
}
template <class R, class F>
OpArg Wrap(F&& f) {
  if constexpr (std::is_void_v<R>) {
    f();
    return {};
  } else {
    constexpr ArgKind k = ResultKindOf<R>();
    auto r = f();
    if constexpr (k == ArgKind::Bool) return OpArg::Bool(r);
    else if constexpr (k == ArgKind::Int) return OpArg::Int(static_cast<int>(r));
    else if constexpr (k == ArgKind::Float) return OpArg::Float(static_cast<float>(r));
    else if constexpr (k == ArgKind::String) return OpArg::String(std::string(r));
    else return {};
  }
}
}  // namespace detail

// --- Component types ---

class ComponentType {
 public:
  std::string name;
  const std::type_info* cpp = nullptr;
  std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<const std::type_info*> lineage;  // itself and every reflected base
  bool ticks = false, fixedTicks = false, lateTicks = false;
  // Fields the data must set to something other than null (see TypeBuilder::Required).
  std::vector<std::string> required;
  // Array fields the data must give at least one entry (see TypeBuilder::NotEmpty).
  std::vector<std::string> notEmpty;
  // Overrides any of OnZoneEnter/Stay/Exit, or of OnContactEnter/Stay/Exit: physics calls only these.
  bool zoneHooks = false, contactHooks = false;
  // Component::As's answers for this type, by cast key: the offset to the asked-for type,
  // Component::kNotA, or kCastUnknown until first asked.
  static constexpr std::ptrdiff_t kCastUnknown = PTRDIFF_MIN + 1;
  mutable std::vector<std::ptrdiff_t> castOffsets;

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
  // True when this type is `other` or derives from it.
  bool IsA(const ComponentType& other) const;
  bool IsA(const std::type_info& other) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  template <class M, class B>
  TypeBuilder& Field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    t_.fields.push_back(MakeField<Component, B, M>(std::move(name), member));
    return *this;
  }

  template <class R, class B>
  TypeBuilder& Op(std::string name, R (B::*fn)()) {
    return AddOp<R>(std::move(name), ArgKind::None,
                    [fn](Component& c, const OpArg&) { return detail::Wrap<R>([&] { return (Self(c).*fn)(); }); });
  }
  template <class R, class B>
  TypeBuilder& Op(std::string name, R (B::*fn)() const) {
    return AddOp<R>(std::move(name), ArgKind::None,
                    [fn](Component& c, const OpArg&) { return detail::Wrap<R>([&] { return (Self(c).*fn)(); }); });
  }
  template <class R, class B, class A>
  TypeBuilder& Op(std::string name, R (B::*fn)(A)) {
    return AddOp<R>(std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const OpArg& a) {
      return detail::Wrap<R>([&] { return (Self(c).*fn)(detail::Unpack<A>(a)); });
    });
  }
  // An operation written as a function of the component: void(T&) or void(T&, A).
  template <class R>
  TypeBuilder& OpFn(std::string name, R (*fn)(T&)) {
    return AddOp<R>(std::move(name), ArgKind::None,
                    [fn](Component& c, const OpArg&) { return detail::Wrap<R>([&] { return fn(Self(c)); }); });
  }
  template <class R, class A>
  TypeBuilder& OpFn(std::string name, R (*fn)(T&, A)) {
    return AddOp<R>(std::move(name), detail::ArgKindOf<A>(), [fn](Component& c, const OpArg& a) {
      return detail::Wrap<R>([&] { return fn(Self(c), detail::Unpack<A>(a)); });
    });
  }

  // The data must give this field a value other than null: a reference the component cannot
  // work without. A component that leaves it out (or sets it to null) is a data error of the
  // file that declares the component; an override that sets it to null is one too.
  TypeBuilder& Required(std::string name) {
    t_.required.push_back(std::move(name));
    return *this;
  }

  // The data must give this array field at least one entry: a list the component cannot work
  // without. A component that leaves it out or empty is a data error of the file that declares
  // it; an override that empties it is one too.
  TypeBuilder& NotEmpty(std::string name) {
    t_.notEmpty.push_back(std::move(name));
    return *this;
  }

  // Lists the fields and operations of a reflected base class.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    t_.lineage.push_back(&typeid(B));
    TypeBuilder<B> b(t_);
    B::Reflect(b);
    return *this;
  }

 private:
  static T& Self(Component& c) { return static_cast<T&>(c); }
  template <class R>
  TypeBuilder& AddOp(std::string name, ArgKind arg, std::function<OpArg(Component&, const OpArg&)> f) {
    // A derived type's operation replaces the base's of the same name.
    for (auto& op : t_.ops)
      if (op.name == name) {
        op.arg = arg;
        op.result = detail::ResultKindOf<R>();
        op.invoke = std::move(f);
        return *this;
      }
    t_.ops.push_back({std::move(name), arg, detail::ResultKindOf<R>(), std::move(f)});
    return *this;
  }
  ComponentType& t_;
};

// --- Assets ---

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& AssetPath() const { return assetPath_; }
  void SetAssetPath(std::string p) { assetPath_ = std::move(p); }

 private:
  std::string assetPath_;
};

// An asset authored as a JSON file of reflected fields: { "type": "Name", "fields": { ... } }.
class DataAsset : public Asset {};

struct AssetKind {
  std::string name;
  const std::type_info* cpp = nullptr;
  // Data assets are read by the scene loader from their JSON file.
  const TypeDesc* record = nullptr;
  std::shared_ptr<Asset> (*createData)() = nullptr;
  void* (*recordOf)(Asset*) = nullptr;  // the asset as its record type, for field access
  // Other kinds (models...) are made by their own loader from the file's full path. It may run on
  // the loading thread, so it must not touch the scene. On failure it returns null and says why.
  std::function<std::shared_ptr<Asset>(const std::string& path, std::string& error)> load;
};

// --- The registry ---

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  template <class T>
  ComponentType& Add(std::string name) {
    if (auto* existing = Find(typeid(T))) return const_cast<ComponentType&>(*existing);
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->cpp = &typeid(T);
    t->lineage.push_back(&typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    t->ticks = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    t->fixedTicks = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    t->lateTicks = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    using ZoneHook = void (Component::*)(Collider&);
    using ContactHook = void (Component::*)(const Contact&);
    t->zoneHooks = !std::is_same_v<decltype(&T::OnZoneEnter), ZoneHook> ||
                   !std::is_same_v<decltype(&T::OnZoneStay), ZoneHook> ||
                   !std::is_same_v<decltype(&T::OnZoneExit), ZoneHook>;
    t->contactHooks = !std::is_same_v<decltype(&T::OnContactEnter), ContactHook> ||
                      !std::is_same_v<decltype(&T::OnContactStay), ContactHook> ||
                      !std::is_same_v<decltype(&T::OnContactExit), ContactHook>;
    TypeBuilder<T> b(*t);
    T::Reflect(b);
    return Insert(std::move(t));
  }

  template <class T>
  AssetKind& AddDataAsset(std::string name) {
    static_assert(std::is_base_of_v<DataAsset, T>);
    AssetKind k;
    k.name = std::move(name);
    k.cpp = &typeid(T);
    k.record = &TypeOf<T>();
    k.createData = []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); };
    k.recordOf = [](Asset* a) -> void* { return static_cast<T*>(a); };
    return InsertAsset(std::move(k));
  }

  template <class T>
  AssetKind& AddAssetKind(std::string name,
                          std::function<std::shared_ptr<Asset>(const std::string&, std::string&)> load) {
    static_assert(std::is_base_of_v<Asset, T>);
    AssetKind k;
    k.name = std::move(name);
    k.cpp = &typeid(T);
    k.load = std::move(load);
    return InsertAsset(std::move(k));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& cpp) const;
  template <class T>
  const ComponentType* Of() const {
    return Find(typeid(T));
  }
  // Sorted by name.
  std::vector<const ComponentType*> All() const;

  const AssetKind* FindAsset(std::string_view name) const;
  const AssetKind* FindAsset(const std::type_info& cpp) const;
  // The asset kind that serves a field of type AssetRef<T>: T's own kind or its nearest
  // registered base.
  const AssetKind* AssetKindFor(const TypeDesc& assetField) const;

  // Object-level shorthand keys of the scene format ("rect" -> a UiRect component).
  void AddObjectKey(std::string key, std::string componentType);
  const std::string* ObjectKeyType(std::string_view key) const;

 private:
  ComponentType& Insert(std::unique_ptr<ComponentType> t);
  AssetKind& InsertAsset(AssetKind k);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::map<std::string, ComponentType*, std::less<>> byName_;
  std::vector<std::unique_ptr<AssetKind>> assets_;
  std::map<std::string, std::string, std::less<>> objectKeys_;
};

}  // namespace rr

#include "platform/engine/core/TypeDescs.hpp"
