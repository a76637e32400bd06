/*
 * Copies an object tree in two passes. CopyTree first creates every object and component and
 * records each original handle with its copy's handle; only then does Clone fill in the component
 * fields through CopyValue. The order matters because a field may refer to an object that comes
 * later in the tree, whose copy must already be in the map.
 */
#include "platform/engine/core/ObjectCloner.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"

#include <map>

namespace rr {

namespace {

struct Remap {
  std::map<Handle, Handle> handles;  // original object or component -> copy
  // A handle that was not copied comes back unchanged, which is how references out of the tree,
  // and null ones, survive.
  Handle Map(Handle h) const {
    auto it = handles.find(h);
    return it == handles.end() ? h : it->second;
  }
};

// Recurses through arrays and records so that references nested at any depth are remapped. dst and
// src must both have the type d describes.
void CopyValue(const TypeDesc& d, void* dst, const void* src, const Remap& m) {
  switch (d.kind) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: d.setHandle(dst, m.Map(d.getHandle(src))); return;
    case ValueKind::Array: {
      size_t n = d.size(src);
      d.resize(dst, n);
      for (size_t i = 0; i < n; ++i) CopyValue(*d.element, d.at(dst, i), d.at(const_cast<void*>(src), i), m);
      return;
    }
    case ValueKind::Record:
      for (const FieldInfo& f : d.fields) CopyValue(*f.type, f.Get(dst), f.Get(src), m);
      return;
    case ValueKind::Event: {
      auto* e = static_cast<SceneEvent*>(dst);
      *e = *static_cast<const SceneEvent*>(src);
      // The assignment brought over the original's targets, so each call is redirected afterwards.
      for (auto& call : e->calls) call.target = Ref<SceneObject>::FromHandle(m.Map(call.target.GetHandle()));
      return;
    }
    case ValueKind::Template: {
      const auto* t = static_cast<const Template*>(src);
      // Only a template that holds a live object can point into the copied tree; otherwise it is
      // assigned as it is.
      if (t->GetObject())
        *static_cast<Template*>(dst) =
            Template::FromObject(Ref<SceneObject>::FromHandle(m.Map(t->GetObject().GetHandle())));
      else *static_cast<Template*>(dst) = *t;
      return;
    }
    default: d.assign(dst, src); return;
  }
}

SceneObject* CopyTree(SceneObject& src, World& w, Remap& m,
                      std::vector<std::pair<Component*, const Component*>>& comps) {
  SceneObject* o = w.NewDetachedObject(src.Name());
  m.handles[src.GetHandle()] = o->GetHandle();
  o->SetTag(src.Tag());
  o->SetLayer(src.Layer());
  o->SetActive(src.ActiveSelf());
  o->transform.SetLocalPosition(src.transform.LocalPosition());
  o->transform.SetLocalRotation(src.transform.LocalRotation());
  o->transform.SetLocalScale(src.transform.LocalScale());
  for (const auto& c : src.Components()) {
    // Components and children awaiting destruction are left out. References to them keep the
    // original handle, which reads null once the destroy happens.
    if (c->IsDestroyPending()) continue;
    Component* copy = o->AddComponent(c->Type());
    if (!copy) continue;
    if (!c->Enabled()) copy->SetEnabled(false);
    m.handles[c->GetHandle()] = copy->GetHandle();
    comps.emplace_back(copy, c.get());
  }
  for (SceneObject* child : src.transform.Children()) {
    if (child->IsDestroyPending()) continue;
    SceneObject* cc = CopyTree(*child, w, m, comps);
    cc->SetParent(o, false);
  }
  return o;
}

}  // namespace

SceneObject* ObjectCloner::Clone(SceneObject& original, World& world) {
  Remap m;
  std::vector<std::pair<Component*, const Component*>> comps;
  SceneObject* root = CopyTree(original, world, m, comps);
  // The copy was created from the source's own type, so one field list fits both.
  for (auto& [copy, src] : comps)
    for (const FieldInfo& f : src->Type().fields)
      CopyValue(*f.type, f.Get(static_cast<void*>(copy)), f.Get(static_cast<const void*>(src)), m);
  return root;
}

}  // namespace rr
