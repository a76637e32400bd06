// Keeps `mainPanel` hidden while the panel carrying this component is shown: hides it when
// enabled and again after every frame's updates if something showed it.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class Onenable : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> mainPanel;
  bool chk = true;

  void OnEnable() override;
  void LateUpdate() override;

  static void Reflect(rr::TypeBuilder<Onenable>& t);
};
