// The base of UI elements that draw something: a colour, and whether the element takes part
// in hit tests. Only graphics are hit; a click on a graphic goes to the nearest object at or
// above it that handles pointers (a button, a slider...), so a panel's image stops clicks from
// reaching buttons under it.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  void SetColor(Color c) { color = c; }
  void SetAlpha(float a) { color.a = a; }

  static void Reflect(TypeBuilder<Graphic>& t);

 protected:
  Graphic() = default;
};

}  // namespace rr
