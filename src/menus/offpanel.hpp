// A button's helper that hides one panel.
#pragma once

#include "platform/engine/Component.hpp"
#include "platform/engine/TypeRegistry.hpp"

class offpanel : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> gObj;

  void off_Panel();

  static void Reflect(rr::TypeBuilder<offpanel>& t);
};
