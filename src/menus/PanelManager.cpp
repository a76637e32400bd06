/*
 * Both operations switch the object that carries the component, and Reflect registers them by name
 * so buttons can call them.
 */
#include "menus/PanelManager.hpp"

#include "platform/engine/core/SceneObject.hpp"

void PanelManager::ShowPanel() { Owner().SetActive(true); }

void PanelManager::ClosePanel() { Owner().SetActive(false); }

void PanelManager::OnOuterAnimationFinishes() {}

void PanelManager::Reflect(rr::TypeBuilder<PanelManager>& t) {
  t.Op("ShowPanel", &PanelManager::ShowPanel).Op("ClosePanel", &PanelManager::ClosePanel);
}
