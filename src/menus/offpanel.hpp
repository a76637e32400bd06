// A button's helper that hides one panel.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class offpanel : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> gObj;

  void off_Panel();

  static void Reflect(rr::TypeBuilder<offpanel>& t);
};
