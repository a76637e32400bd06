#include "menus/PanelManager.hpp"

void PanelManager::ShowPanel() {}

void PanelManager::ClosePanel() {}

void PanelManager::OnOuterAnimationFinishes() {}

void PanelManager::Reflect(rr::TypeBuilder<PanelManager>& t) {
  t.Op("ShowPanel", &PanelManager::ShowPanel).Op("ClosePanel", &PanelManager::ClosePanel);
}
