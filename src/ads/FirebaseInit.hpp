// Starts analytics and remote configuration when it starts: dependencies, defaults, fetch,
// activate, then the kill switch "close_all_ads" is written into the ad manager's
// `disableAds`; any failure falls back to ads enabled. The chain writes `disableAds` once.
// Each continuation runs on the main thread and is dropped when this component has gone; a
// missing manager is logged, never used.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/services/Firebase.hpp"

#include <memory>
#include <string>

class AdsManager;

class FirebaseInit : public rr::Component {
 public:
  rr::FirebaseApp app;
  std::string closeAllAds = "close_all_ads";
  bool getCloseAllAds = false;
  rr::Ref<AdsManager> adsData;
  bool isInitialized = false;

  void OnStart() override;

  void InitializeFirebase();
  void SetupRemoteConfig();
  void FetchRemoteConfig();
  void OnFetchCompleted(rr::StepOutcome fetchTask);
  void ApplyRemoteValues();
  void ApplyFallback();

  static void Reflect(rr::TypeBuilder<FirebaseInit>& t);

 private:
  // Expires with the component, so pending continuations are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
