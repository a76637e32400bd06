/*
 * Tints the object's Graphic again when the palette in force differs from the one last applied.
 */
#include "platform/engine/ui/PaletteTint.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/ui/Graphic.hpp"

namespace rr {

Color PaletteTint::Pick(const std::vector<Color>& list) {
  if (list.empty()) return Color::White();
  const int p = palette;
  return p >= 0 && p < int(list.size()) ? list[size_t(p)] : list[0];
}

void PaletteTint::LateUpdate() {
  if (shown_ != palette) Apply();
}

void PaletteTint::Apply() {
  // Noted before the early return, so with no colours LateUpdate does not retry every frame.
  shown_ = palette;
  if (colors.empty()) return;
  if (Graphic* g = Owner().GetComponent<Graphic>()) g->color = Pick(colors);
}

void PaletteTint::Reflect(TypeBuilder<PaletteTint>& t) { t.Field("colors", &PaletteTint::colors); }

}  // namespace rr
