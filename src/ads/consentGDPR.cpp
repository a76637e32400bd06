/*
 * Works as a small state machine in which step_ names the awaited answer and deadline_ holds the
 * timer for it. The update and load requests each set the step, start the timer and then call the
 * service. Whichever comes first, answer or timeout, moves the step on, and the loser finds a
 * different step and does nothing.
 */
#include "ads/consentGDPR.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"

namespace {
// Steps awaiting an answer.
constexpr int kUpdate = 1, kLoad = 2, kForm = 3, kDone = 4;
}  // namespace

void consentGDPR::OnStart() { RequestConsent(); }

void consentGDPR::RequestConsent() {
  rr::ConsentRequestParameters request;
  request.TagForUnderAgeOfConsent = false;
  // Set before the request goes out, so an answer delivered during the Update call itself would
  // still match.
  step_ = kUpdate;
  deadline_ = StartRoutine(Deadline(kUpdate, &consentGDPR::UpdateTimedOut));
  rr::ConsentService::Update(request, [self = rr::Ref<consentGDPR>(this)](std::optional<rr::FormError> error) {
    if (self && self->step_ == kUpdate) self->OnConsentInfoUpdated(std::move(error));
  });
}

void consentGDPR::OnConsentInfoUpdated(std::optional<rr::FormError> error) {
  StopRoutine(deadline_);
  if (error) {
    rr::Log::Error("Consent Info Error: " + error->ToString());
    NotifyConsentReady();
    return;
  }
  if (rr::ConsentService::IsConsentFormAvailable()) LoadConsentForm();
  else NotifyConsentReady();
}

void consentGDPR::LoadConsentForm() {
  step_ = kLoad;
  deadline_ = StartRoutine(Deadline(kLoad, &consentGDPR::LoadTimedOut));
  rr::ConsentService::LoadForm(
      [self = rr::Ref<consentGDPR>(this)](std::shared_ptr<rr::ConsentForm> form, std::optional<rr::FormError> error) {
        if (!self || self->step_ != kLoad) return;
        self->StopRoutine(self->deadline_);
        if (error) {
          rr::Log::Error("Load Form Error: " + error->ToString());
          self->NotifyConsentReady();
          return;
        }
        self->_consentForm = std::move(form);
        // The form is kept in a member so that it stays alive while shown. A null form, or a
        // status other than Required, goes straight on.
        if (rr::ConsentService::Status() == rr::ConsentStatus::Required && self->_consentForm) {
          self->step_ = kForm;
          self->_consentForm->Show([self](std::optional<rr::FormError> e) {
            if (self && self->step_ == kForm) self->OnFormClosed(std::move(e));
          });
        } else {
          self->NotifyConsentReady();
        }
      });
}

void consentGDPR::OnFormClosed(std::optional<rr::FormError> error) {
  if (error) rr::Log::Error("Show Form Error: " + error->ToString());
  NotifyConsentReady();
}

void consentGDPR::NotifyConsentReady() {
  // Closing the step comes before the ready_ test, so late answers are ignored even on a repeated
  // call, while the objects are switched on just once.
  step_ = kDone;
  if (ready_) return;
  ready_ = true;
  if (AdsManager) AdsManager->SetActive(true);
  else rr::Log::Warn("consentGDPR: no AdsManager object is set; the ads stay off");
  if (loadingScreen) loadingScreen->SetActive(true);
}

rr::Routine consentGDPR::Deadline(int step, void (consentGDPR::*timedOut)()) {
  co_await rr::WaitRealtime(kAnswerTimeoutSeconds);
  // Cleared before the handler runs, because OnConsentInfoUpdated stops deadline_ and would
  // otherwise be stopping the routine it is called from.
  deadline_ = {};
  if (step_ == step) (this->*timedOut)();
}

// A timeout is passed on as an ordinary error; the receiver tests only that an error is present,
// so the code 0 does not read as success.
void consentGDPR::UpdateTimedOut() { OnConsentInfoUpdated(rr::FormError{0, "timed out"}); }

void consentGDPR::LoadTimedOut() {
  step_ = kDone;
  rr::Log::Error("Load Form Error: timed out");
  NotifyConsentReady();
}

void consentGDPR::Reflect(rr::TypeBuilder<consentGDPR>& t) {
  t.Field("AdsManager", &consentGDPR::AdsManager).Field("loadingScreen", &consentGDPR::loadingScreen);
}
