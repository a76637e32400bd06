/*
 * Runs a chain of asynchronous steps in which each step is started from the success branch of the
 * one before, so the order of the calls lives in the callbacks. A failure at any point leaves the
 * chain through ApplyFallback, and a complete run ends in ApplyRemoteValues. The only results kept
 * are the two flags, the app handle and the manager's switch.
 */
#include "ads/FirebaseInit.hpp"

#include "ads/AdsManager.hpp"
#include "platform/engine/core/Log.hpp"

#include <exception>

void FirebaseInit::OnStart() { InitializeFirebase(); }

void FirebaseInit::InitializeFirebase() {
  rr::Firebase::CheckAndFixDependencies(
      [this](rr::DependencyStatus status) {
        if (status == rr::DependencyStatus::Available) {
          app = rr::Firebase::DefaultApp();
          rr::Firebase::SetAnalyticsCollectionEnabled(true);
          // Set as soon as the dependencies are available, so it says nothing about whether the
          // remote values have arrived.
          isInitialized = true;
          rr::Log::Info("Firebase Initialized Successfully");
          SetupRemoteConfig();
        } else {
          rr::Log::Error(std::string("Firebase Dependency Error: ") + rr::DependencyStatusName(status));
          ApplyFallback();
        }
      },
      alive_);
}

void FirebaseInit::SetupRemoteConfig() {
  // The key gets a default of false before anything is fetched, so a value the server does not
  // supply reads as ads enabled.
  rr::RemoteConfig::SetDefaults(
      {{closeAllAds, false}},
      [this](rr::StepOutcome outcome) {
        if (outcome == rr::StepOutcome::Ok) {
          rr::Log::Info("Remote Config Defaults Set");
          FetchRemoteConfig();
        } else {
          rr::Log::Warn("Failed to set defaults");
          ApplyFallback();
        }
      },
      alive_);
}

void FirebaseInit::FetchRemoteConfig() {
  rr::Log::Info("Fetching Remote Config...");
  rr::RemoteConfig::Fetch(
      3600.0, [this](rr::StepOutcome outcome) { OnFetchCompleted(outcome); }, alive_);
}

void FirebaseInit::OnFetchCompleted(rr::StepOutcome fetchTask) {
  if (fetchTask == rr::StepOutcome::Cancel) {
    rr::Log::Warn("Fetch canceled");
    ApplyFallback();
    return;
  }
  if (fetchTask == rr::StepOutcome::Fault) {
    rr::Log::Warn("Fetch failed");
    ApplyFallback();
    return;
  }
  rr::Log::Info("Fetch completed");
  // Fetched values are not readable until they are activated, so GetBool has to wait for this step
  // to succeed.
  rr::RemoteConfig::Activate(
      [this](rr::StepOutcome outcome) {
        if (outcome == rr::StepOutcome::Ok) {
          rr::Log::Info("Remote Config Activated");
          ApplyRemoteValues();
        } else {
          rr::Log::Warn("Activation failed");
          ApplyFallback();
        }
      },
      alive_);
}

void FirebaseInit::ApplyRemoteValues() {
  try {
    const bool value = rr::RemoteConfig::GetBool(closeAllAds);
    // Checked before either field is written, so a missing manager leaves no half-applied value.
    // The throw lands in the catch below and takes the same fallback as a failed read.
    if (!adsData) throw std::runtime_error("no AdsManager is set to receive the value");
    getCloseAllAds = value;
    adsData->disableAds = value;
    rr::Log::Info(std::string("Remote Value Applied: disableAds = ") + (value ? "True" : "False"));
  } catch (const std::exception& e) {
    rr::Log::Warn(std::string("Error applying remote values: ") + e.what());
    ApplyFallback();
  }
}

void FirebaseInit::ApplyFallback() {
  // Both copies of the switch are reset together, so getCloseAllAds cannot keep an older true
  // while the manager has false.
  getCloseAllAds = false;
  if (adsData) adsData->disableAds = false;
  rr::Log::Info("Fallback Applied: Ads Enabled");
}

void FirebaseInit::Reflect(rr::TypeBuilder<FirebaseInit>& t) {
  t.Field("closeAllAds", &FirebaseInit::closeAllAds)
      .Field("getCloseAllAds", &FirebaseInit::getCloseAllAds)
      .Field("adsData", &FirebaseInit::adsData)
      .Field("isInitialized", &FirebaseInit::isInitialized);
}
