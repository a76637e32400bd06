/*
 * Keeps a material's properties in three lists, one per kind of value, and finds them by name.
 * Getters and setters share one linear search, and each setter raises the change count that tells
 * a reader to look again.
 */
#include "platform/engine/presentation/Material.hpp"

namespace rr {

void MaterialColor::Reflect(RecordBuilder<MaterialColor>& r) {
  r.Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
}
void MaterialTexture::Reflect(RecordBuilder<MaterialTexture>& r) {
  r.Field("name", &MaterialTexture::name).Field("value", &MaterialTexture::value);
}
void MaterialFloat::Reflect(RecordBuilder<MaterialFloat>& r) {
  r.Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
}

namespace {
// The first entry of that name wins. The pointer leads into the list itself, so it must not be
// kept once the list may grow.
template <class V>
auto* FindIn(V& list, std::string_view name) {
  for (auto& p : list)
    if (p.name == name) return &p;
  // The cast gives null the same type as &p, const or not, so that both returns agree; the list is
  // not indexed here, so it may be empty.
  return static_cast<decltype(&list[0])>(nullptr);
}
}  // namespace

bool Material::HasProperty(std::string_view name) const {
  return FindIn(colors, name) || FindIn(textures, name) || FindIn(floats, name);
}

Color Material::GetColor(std::string_view name) const {
  const MaterialColor* p = FindIn(colors, name);
  return p ? p->value : Color::White();
}

void Material::SetColor(std::string_view name, Color c) {
  if (MaterialColor* p = FindIn(colors, name)) p->value = c;
  else colors.push_back({std::string(name), c});
  // Counted even when the value is the same. Writing to the public lists directly does not count.
  ++version_;
}

AssetRef<Texture> Material::GetTexture(std::string_view name) const {
  const MaterialTexture* p = FindIn(textures, name);
  return p ? p->value : AssetRef<Texture>();
}

void Material::SetTexture(std::string_view name, AssetRef<Texture> t) {
  if (MaterialTexture* p = FindIn(textures, name)) p->value = std::move(t);
  else textures.push_back({std::string(name), std::move(t)});
  ++version_;
}

float Material::GetFloat(std::string_view name, float fallback) const {
  const MaterialFloat* p = FindIn(floats, name);
  return p ? p->value : fallback;
}

void Material::SetFloat(std::string_view name, float v) {
  if (MaterialFloat* p = FindIn(floats, name)) p->value = v;
  else floats.push_back({std::string(name), v});
  ++version_;
}

// The copy's change count starts from 0 again, so counts can be compared only within one material.
std::shared_ptr<Material> Material::Copy() const {
  auto m = std::make_shared<Material>();
  m->shader = shader;
  m->colors = colors;
  m->textures = textures;
  m->floats = floats;
  m->SetAssetPath(AssetPath());
  return m;
}

void Material::Reflect(RecordBuilder<Material>& r) {
  r.Field("shader", &Material::shader)
      .Field("colors", &Material::colors)
      .Field("textures", &Material::textures)
      .Field("floats", &Material::floats);
}

}  // namespace rr
