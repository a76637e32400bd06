// TypeOf<T>(): the reflected description of a field type. Supported: bool, int, float, double,
// std::string, Vec2, Vec3, Quat, Color, enums with a ReflectEnum(EnumBuilder<E>&) found by
// argument-dependent lookup, Ref<SceneObject>, Ref<SomeComponent>, AssetRef<SomeAsset>,
// Template, SceneEvent, records with a static Reflect(RecordBuilder<T>&), and std::vector of
// any of these.
#pragma once

#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/scene/Template.hpp"

#include <string>
#include <type_traits>
#include <vector>

namespace rr {

namespace detail {
// These traits recognise one template each and expose its argument, so MakeDesc can branch on the
// shape of a type. The primary template answers false for everything else.
template <class T>
struct VectorOf : std::false_type {};
template <class U>
struct VectorOf<std::vector<U>> : std::true_type {
  using Elem = U;
};
template <class T>
struct RefOf : std::false_type {};
template <class U>
struct RefOf<Ref<U>> : std::true_type {
  using Target = U;
};
template <class T>
struct AssetRefOf : std::false_type {};
template <class U>
struct AssetRefOf<AssetRef<U>> : std::true_type {
  using Target = U;
};

// Holds when T has a static Reflect that can be called with its builder, which is how MakeDesc
// tells a record from an unsupported type.
template <class T>
concept RecordReflect = requires(RecordBuilder<T>& b) {
  T::Reflect(b);
};
// The unqualified call lets the compiler find ReflectEnum in the enum's own namespace.
template <class T>
concept EnumReflect = std::is_enum_v<T> && requires(EnumBuilder<T>& b) {
  ReflectEnum(b);
};

std::string ReadableTypeName(const std::type_info& t);

// Builds the description by choosing one branch at compile time. The callbacks take void pointers,
// so a caller must pass the address of a real T; callbacks that do not belong to the chosen kind
// are left as TypeDesc initialises them.
template <class T>
TypeDesc MakeDesc() {
  TypeDesc d;
  // A type that cannot be copy-assigned still gets a description, but its assign is not set here.
  if constexpr (std::is_copy_assignable_v<T>)
    d.assign = [](void* a, const void* b) { *static_cast<T*>(a) = *static_cast<const T*>(b); };
  if constexpr (std::is_same_v<T, bool>) {
    d.kind = ValueKind::Bool;
    d.name = "bool";
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>) {
    d.kind = ValueKind::Int;
    d.name = "int";
  } else if constexpr (std::is_same_v<T, float>) {
    d.kind = ValueKind::Float;
    d.name = "float";
  } else if constexpr (std::is_same_v<T, double>) {
    d.kind = ValueKind::Double;
    d.name = "double";
  } else if constexpr (std::is_same_v<T, std::string>) {
    d.kind = ValueKind::String;
    d.name = "string";
  } else if constexpr (std::is_same_v<T, Vec2>) {
    d.kind = ValueKind::Vec2;
    d.name = "vector2";
  } else if constexpr (std::is_same_v<T, Vec3>) {
    d.kind = ValueKind::Vec3;
    d.name = "vector3";
  } else if constexpr (std::is_same_v<T, Quat>) {
    d.kind = ValueKind::Quat;
    d.name = "rotation";
  } else if constexpr (std::is_same_v<T, Color>) {
    d.kind = ValueKind::Color;
    d.name = "colour";
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(EnumReflect<T>, "declare ReflectEnum(EnumBuilder<E>&) next to the enum");
    d.kind = ValueKind::Enum;
    d.name = ReadableTypeName(typeid(T));
    EnumBuilder<T> b(d.enumValues);
    ReflectEnum(b);
    // Enum values travel as int whatever the underlying type. setEnum casts without checking the
    // number against enumValues.
    d.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
    d.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
  } else if constexpr (VectorOf<T>::value) {
    using U = typename VectorOf<T>::Elem;
    d.kind = ValueKind::Array;
    // Points at the element type's static description, which outlives this one's use. Names nest
    // the same way: a vector of vectors of int becomes "array of array of int".
    d.element = &TypeOf<U>();
    d.name = "array of " + d.element->name;
    d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
    d.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
    // The index is not checked and must be below size(). The returned address lies inside the
    // vector, so a later resize may invalidate it.
    d.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
  } else if constexpr (RefOf<T>::value) {
    using U = typename RefOf<T>::Target;
    // References to objects and to components share the handle callbacks below; kind and target
    // tell a caller which of the two it has and what type is expected.
    d.kind = std::is_same_v<U, SceneObject> ? ValueKind::ObjectRef : ValueKind::ComponentRef;
    d.target = &typeid(U);
    d.name =
        std::is_same_v<U, SceneObject> ? std::string("object reference") : ReadableTypeName(typeid(U)) + " reference";
    // Reads and writes go through the raw handle, so callers need not know the concrete Ref type.
    d.setHandle = [](void* p, Handle h) { *static_cast<T*>(p) = T::FromHandle(h); };
    d.getHandle = [](const void* p) { return static_cast<const T*>(p)->GetHandle(); };
  } else if constexpr (AssetRefOf<T>::value) {
    using U = typename AssetRefOf<T>::Target;
    d.kind = ValueKind::Asset;
    d.target = &typeid(U);
    d.name = ReadableTypeName(typeid(U)) + " asset";
    // The dynamic cast also accepts assets of a type derived from U.
    d.acceptsAsset = [](const Asset& a) { return dynamic_cast<const U*>(&a) != nullptr; };
    // An asset of the wrong type casts to a null pointer, and the field is then built from that
    // null and the path. Ask acceptsAsset first to tell a mismatch from an asset that is absent.
    d.setAsset = [](void* p, std::shared_ptr<Asset> a, const std::string& path) {
      *static_cast<T*>(p) = T(std::dynamic_pointer_cast<U>(a), path);
    };
    d.getAsset = [](const void* p) -> const Asset* { return static_cast<const T*>(p)->Get(); };
  } else if constexpr (std::is_same_v<T, Template>) {
    d.kind = ValueKind::Template;
    d.name = "template";
  } else if constexpr (std::is_same_v<T, SceneEvent>) {
    // Events, like templates, get no access callbacks beyond assign; code that handles them has to
    // work from the kind.
    d.kind = ValueKind::Event;
    d.name = "event";
  } else if constexpr (RecordReflect<T>) {
    d.kind = ValueKind::Record;
    d.name = ReadableTypeName(typeid(T));
    // The builder is bound to d.fields, so T's own Reflect describes the fields of this record.
    RecordBuilder<T> b(d.fields);
    T::Reflect(b);
  } else {
    // The condition depends on T, so it fails only when this branch is instantiated for an
    // unsupported type, not whenever the header is parsed.
    static_assert(sizeof(T) == 0, "this field type cannot be reflected");
  }
  return d;
}
}  // namespace detail

template <class T>
const TypeDesc& TypeOf() {
  // One description per type, built at the first call and kept until the program ends, so its
  // address can be stored, as element does for arrays.
  static const TypeDesc d = detail::MakeDesc<T>();
  return d;
}

}  // namespace rr
