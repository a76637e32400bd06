#include "ads/InternetCheck.hpp"

InternetCheck::InternetCheck() : testUrl("https://www.example.com") {}

bool InternetCheck::NetworkAvailable() { return Instance && Instance->isNetAvailable; }

void InternetCheck::OnStart() {
  Instance = this;
  // The probe loop is built with the connectivity check.
}

void InternetCheck::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void InternetCheck::Reflect(rr::TypeBuilder<InternetCheck>& t) {
  t.Field("testUrl", &InternetCheck::testUrl)
      .Field("isNetAvailable", &InternetCheck::isNetAvailable)
      .Field("adsnotavail", &InternetCheck::adsnotavail);
}
