/*
 * Switches one referenced object off on enable, then checks it in each late update; an unset
 * reference is skipped.
 */
#include "menus/Onenable.hpp"

#include "platform/engine/core/SceneObject.hpp"

void Onenable::OnEnable() {
  if (mainPanel) mainPanel->SetActive(false);
}

void Onenable::LateUpdate() {
  if (mainPanel && mainPanel->ActiveInHierarchy()) mainPanel->SetActive(false);
}

void Onenable::Reflect(rr::TypeBuilder<Onenable>& t) {
  t.Field("mainPanel", &Onenable::mainPanel).Field("chk", &Onenable::chk);
}
