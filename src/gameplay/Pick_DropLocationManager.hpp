// A marker for passenger pick-up and drop-off places in the scene data; it does nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class Pick_DropLocationManager : public rr::Component {
 public:
  static void Reflect(rr::TypeBuilder<Pick_DropLocationManager>& t);
};
