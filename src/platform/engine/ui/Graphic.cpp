/*
 * Registers the graphic's colour, hit-test flag and alpha setter by name.
 */
#include "platform/engine/ui/Graphic.hpp"

namespace rr {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget).Op("SetAlpha", &Graphic::SetAlpha);
}

}  // namespace rr
