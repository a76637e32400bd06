/*
 * Registered operations that play one of two coin sounds or show the collect panel; each tests its
 * own reference first, so an unset one makes the call do nothing.
 */
#include "menus/SoundPanel.hpp"

void SoundPanel::Coinstart() {
  if (coinsStart) coinsStart->Play();
}

void SoundPanel::CoinUpSound() {
  if (CoinUp) CoinUp->Play();
}

void SoundPanel::PanelOpen() {
  if (collectPanel) collectPanel->SetActive(true);
}

void SoundPanel::Reflect(rr::TypeBuilder<SoundPanel>& t) {
  t.Field("coinsStart", &SoundPanel::coinsStart)
      .Field("CoinUp", &SoundPanel::CoinUp)
      .Field("collectPanel", &SoundPanel::collectPanel)
      .Op("Coinstart", &SoundPanel::Coinstart)
      .Op("CoinUpSound", &SoundPanel::CoinUpSound)
      .Op("PanelOpen", &SoundPanel::PanelOpen);
}
