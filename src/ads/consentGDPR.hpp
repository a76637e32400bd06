// The privacy-consent step of the start scene: asks the consent service for the consent
// information, loads the form when one is available, shows it when consent is required, and
// then switches the ad manager's object on (which creates and starts it), and after it the
// scene's loading screen, so the game goes on to the menu only once consent is settled. Every
// path ends in exactly one NotifyConsentReady(): errors skip the form, they never block ads.
// An update or form load that stays unanswered for 5 s takes its error path ("timed out");
// its late answer is then ignored. An open form has no time limit.
#pragma once

#include "platform/ads/ConsentService.hpp"
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

#include <memory>
#include <optional>

class consentGDPR : public rr::Component {
 public:
  std::shared_ptr<rr::ConsentForm> _consentForm;
  rr::Ref<rr::SceneObject> AdsManager;
  // Switched on after the ad manager: the start scene's loading screen.
  rr::Ref<rr::SceneObject> loadingScreen;

  static constexpr double kAnswerTimeoutSeconds = 5.0;

  void OnStart() override;

  void RequestConsent();
  void OnConsentInfoUpdated(std::optional<rr::FormError> error);
  void LoadConsentForm();
  void OnFormClosed(std::optional<rr::FormError> error);
  void NotifyConsentReady();

  static void Reflect(rr::TypeBuilder<consentGDPR>& t);

 private:
  // Waits for the answer of step `step`; past the limit, `timedOut` runs instead.
  rr::Routine Deadline(int step, void (consentGDPR::*timedOut)());
  void UpdateTimedOut();
  void LoadTimedOut();
  // The step awaiting an answer; an answer for another step is ignored.
  int step_ = 0;
  bool ready_ = false;
  rr::RoutineId deadline_;
};
