/*
 * Keeps one flag up to date from an endless routine, and static callers read that flag through
 * Instance without starting a request themselves. The message half is separate: FailAd and
 * HideMessage share hideRoutine and never touch the flag.
 */
#include "ads/InternetCheck.hpp"

#include "ads/AdsManager.hpp"
#include "platform/ads/SdkQueue.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/services/HttpClient.hpp"
#include "platform/services/ServiceQueue.hpp"

#include <chrono>

InternetCheck::InternetCheck() : testUrl("https://www.example.com") {}

bool InternetCheck::NetworkAvailable() { return Instance && Instance->isNetAvailable; }

void InternetCheck::OnStart() {
  Instance = this;
  StartRoutine(Probe());
  wait = rr::Wait(5.0);
}

void InternetCheck::OnDestroy() {
  // Clears the pointer only if it is still this object, so destroying an older check does not
  // unregister a newer one.
  if (Instance == this) Instance = nullptr;
}

rr::Routine InternetCheck::Probe() {
  rr::World& world = rr::World::Current();
  for (;;) {
    const rr::ConnectivityConfig& c = rr::ServiceQueue::Of(world).Config().connectivity;
    const std::string url = !c.probeUrl.empty() ? c.probeUrl : world.Options().deterministic ? std::string() : testUrl;
    // Headless without an address nothing is probed and the field keeps its value (false).
    if (!url.empty()) {
      // The answer lands here on the main thread; the routine reads it once it has come.
      auto answer = std::make_shared<int>(-1);
      // The shared answer is -1 while pending, then 1 or 0: status 204 or 302 gives 1, 404 or an
      // error gives 0. The callback holds its own reference to it.
      rr::HttpClient::Of(world).Get(
          url, std::chrono::milliseconds(c.timeoutMs),
          [answer](const rr::HttpResult& r) { *answer = r.error.empty() && r.status > 0 && r.status < 400; }, alive_);
      auto answered = [answer] { return *answer >= 0; };
      co_await rr::WaitUntil(answered);
      isNetAvailable = *answer == 1;
    }
    // The pause begins after the answer, so a probe that takes 1 s makes the cycle 6 s.
    co_await wait;
  }
}

void InternetCheck::FailAd() {
  if (adsnotavail) adsnotavail->SetActive(true);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  StopRoutine(hideRoutine);
  hideRoutine = StartRoutine(HideMessage());
}

rr::Routine InternetCheck::HideMessage() {
  co_await rr::Wait(kMessageSeconds);
  if (AdsManager::Instance) AdsManager::Instance->HideMrecWithFallback();
  if (adsnotavail) adsnotavail->SetActive(false);
  hideRoutine = {};
}

void InternetCheck::Reflect(rr::TypeBuilder<InternetCheck>& t) {
  t.Field("testUrl", &InternetCheck::testUrl)
      .Field("isNetAvailable", &InternetCheck::isNetAvailable)
      .Field("adsnotavail", &InternetCheck::adsnotavail)
      .Op("FailAd", &InternetCheck::FailAd);
}
