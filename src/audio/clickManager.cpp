#include "audio/clickManager.hpp"

void clickManager::OnStart() { instance = this; }

void clickManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void clickManager::Click_Sound() {
  if (instance && click_Sounds) click_Sounds->Play();
}

void clickManager::Reflect(rr::TypeBuilder<clickManager>& t) {
  t.Field("click_Sounds", &clickManager::click_Sounds).Op("Click_Sound", &clickManager::Click_Sound);
}
