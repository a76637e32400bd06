/*
 * Simulates the consent flow: an info update, loading a form, showing it and closing it. Answers
 * go to the caller later through the SdkQueue, and a step configured to hang never answers. The
 * form's state and the consent status live in the queue's consentState, shared by both classes;
 * closing the form sets the status to Obtained.
 */
#include "platform/ads/ConsentService.hpp"

#include "platform/ads/SdkQueue.hpp"

namespace rr {

namespace {

constexpr const char* kSdk = "consent";
// The order must match the ConsentStatus values, as StatusName and ParseStatus convert by index.
constexpr const char* kStatusNames[] = {"Unknown", "NotRequired", "Required", "Obtained"};

struct State {
  bool statusRead = false;
  ConsentStatus status = ConsentStatus::Unknown;
  bool formOpen = false;
  ConsentDone onDismissed;
  // Expires when the open form closes, so its close timer is dropped.
  std::shared_ptr<int> formAlive;
};

// Creates the state on first use and copies the configured status only once, so that a later read
// does not undo the Obtained set by CloseForm.
State& StateOf(SdkQueue& q) {
  if (!q.consentState) q.consentState = std::make_shared<State>();
  auto& s = *static_cast<State*>(q.consentState.get());
  if (!s.statusRead) {
    s.statusRead = true;
    s.status = q.Config().consent.status;
  }
  return s;
}

// Success yields no error, which is how the callbacks recognise it.
std::optional<FormError> ErrorOf(const ConsentStep& step) {
  if (step.kind != ConsentStep::Kind::Error) return std::nullopt;
  return FormError{1, step.text};
}

}  // namespace

void ConsentService::Update(const ConsentRequestParameters& request, ConsentDone done) {
  SdkQueue& q = SdkQueue::Current();
  StateOf(q);
  q.TraceCall(kSdk, "RequestConsentInfoUpdate", "", {request.TagForUnderAgeOfConsent ? "underAge" : "adult"});
  ConsentStep step = q.Config().consent.update.value_or(ConsentStep{});
  // Applies only when no update step is configured; an explicit "ok" succeeds offline too.
  if (!q.Config().consent.update && Reachability::Get() == NetworkReachability::NotReachable)
    step = {ConsentStep::Kind::Error, "Error making request: the network is unreachable"};
  if (step.kind == ConsentStep::Kind::Hang) return;
  q.Post(kSdk, "ConsentInfoUpdated", "", {step.kind == ConsentStep::Kind::Ok ? "ok" : "error"}, 0,
         [error = ErrorOf(step), done = std::move(done)] {
           if (done) done(error);
         });
}

bool ConsentService::IsConsentFormAvailable() { return SdkQueue::Current().Config().consent.formAvailable; }

ConsentStatus ConsentService::Status() { return StateOf(SdkQueue::Current()).status; }

void ConsentService::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  SdkQueue& q = SdkQueue::Current();
  q.TraceCall(kSdk, "LoadForm", "", {});
  ConsentStep step = q.Config().consent.load;
  // A missing form turns only a success into an error; a configured error keeps its own text and a
  // hang stays a hang.
  if (step.kind == ConsentStep::Kind::Ok && !q.Config().consent.formAvailable)
    step = {ConsentStep::Kind::Error, "No consent form is available"};
  if (step.kind == ConsentStep::Kind::Hang) return;
  q.Post(kSdk, "FormLoaded", "", {step.kind == ConsentStep::Kind::Ok ? "ok" : "error"}, 0,
         [error = ErrorOf(step), done = std::move(done)] {
           if (!done) return;
           if (error) done(nullptr, error);
           else done(std::make_shared<ConsentForm>(), std::nullopt);
         });
}

void ConsentForm::Show(ConsentDone onDismissed) {
  SdkQueue& q = SdkQueue::Current();
  State& s = StateOf(q);
  const ConsentStep& step = q.Config().consent.show;
  q.TraceCall(kSdk, "ShowForm", "", {});
  if (step.kind == ConsentStep::Kind::Hang) return;
  if (step.kind == ConsentStep::Kind::Error) {
    q.Post(kSdk, "FormDismissed", "", {"error"}, 0, [error = ErrorOf(step), done = std::move(onDismissed)] {
      if (done) done(error);
    });
    return;
  }
  if (s.formOpen && s.onDismissed) {
    // A second show replaces the first: its asker hears of the close as well.
    auto first = std::move(s.onDismissed);
    auto second = std::move(onDismissed);
    onDismissed = [first, second](std::optional<FormError> e) {
      first(e);
      if (second) second(e);
    };
  }
  s.formOpen = true;
  s.onDismissed = std::move(onDismissed);
  // Overwriting the token drops the timer of an earlier show, so the wait starts again: with 3
  // seconds configured and shows at 0 and 2, the form closes at 5.
  s.formAlive = std::make_shared<int>(0);
  if (const auto after = q.Config().consent.formCloseAfterSeconds)
    q.Post(
        kSdk, "FormTimer", "", {}, static_cast<int64_t>(*after * 1e6), [] { ConsentService::CloseForm(); },
        s.formAlive);
}

bool ConsentService::FormOpen() {
  SdkQueue& q = SdkQueue::Current();
  // Tests the pointer first, so asking does not create the state.
  return q.consentState && static_cast<State*>(q.consentState.get())->formOpen;
}

// Returns false when no form is open, so closing twice sends a single answer. The status changes
// before the notice is posted, and the callback therefore already sees Obtained.
bool ConsentService::CloseForm() {
  SdkQueue& q = SdkQueue::Current();
  if (!FormOpen()) return false;
  State& s = StateOf(q);
  s.formOpen = false;
  s.formAlive.reset();
  s.status = ConsentStatus::Obtained;
  q.Post(kSdk, "FormDismissed", "", {"ok"}, 0, [done = std::move(s.onDismissed)] {
    if (done) done(std::nullopt);
  });
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  s.onDismissed = nullptr;
  return true;
}

std::string ConsentService::PrivacyUrl() { return SdkQueue::Current().Config().consent.privacyUrl; }

const char* ConsentService::StatusName(ConsentStatus status) { return kStatusNames[static_cast<int>(status)]; }

// Matches the exact spelling, including case, and leaves `out` unchanged when nothing matches.
bool ConsentService::ParseStatus(std::string_view name, ConsentStatus& out) {
  for (int i = 0; i < 4; ++i)
    if (name == kStatusNames[i]) {
      out = static_cast<ConsentStatus>(i);
      return true;
    }
  return false;
}

}  // namespace rr
